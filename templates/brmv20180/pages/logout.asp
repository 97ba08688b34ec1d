<%@ Language="VBScript" CodePage="65001" %>
{{#account.session}}<%
Dim hv_PageToDest: hv_PageToDest = ""
%>
<!--#include file="functions.asp"-->
{{#account.useTable}}<!--#include file="conn.asp"-->
{{/account.useTable}}<!--#include file="account.asp"-->
{{/account.session}}<%
' Signs the user out and goes back to the login page.
{{#account.session}}hv_CloseSession
{{/account.session}}Session.Contents.RemoveAll
Session.Abandon
Response.Redirect "login.asp"
%>
