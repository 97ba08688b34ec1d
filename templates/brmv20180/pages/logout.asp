<%@ Language="VBScript" CodePage="65001" %>
{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}{{#account.session}}<%
Dim hv_PageToDest: hv_PageToDest = ""
%>
<!--#include file="functions.asp"-->
{{#account.useTable}}<!--#include file="conn.asp"-->
{{/account.useTable}}<!--#include file="account.asp"-->
{{/account.session}}{{^account.session}}{{#loginOptions.audit}}<%
Dim hv_PageToDest: hv_PageToDest = ""
%>
<!--#include file="functions.asp"-->
{{/loginOptions.audit}}{{/account.session}}{{#loginOptions.logoutConnection}}<!--#include file="conn.asp"-->
{{/loginOptions.logoutConnection}}<%
' Signs the user out and goes back to the login page.
{{#loginOptions.audit}}If Session("hv_Status") = "login" Then hv_AuditLoginLogout "logout", hv_Str(Session("hv_UserName"))
{{/loginOptions.audit}}{{#loginOptions.remember}}Response.AddHeader "Set-Cookie", "hv_remember=; Max-Age=0; Path=/; HttpOnly; SameSite=Lax"
{{/loginOptions.remember}}{{#account.session}}hv_CloseSession
{{/account.session}}Session.Contents.RemoveAll
Session.Abandon
Response.Redirect "login.asp"
%>
