<%@ Language="VBScript" CodePage="65001" %>
{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}<%
' The activation page: the link of the registration message activates the account.
Response.CodePage = {{codePage}}
Response.Charset = {{charsetVbs}}
Dim hv_PageToDest: hv_PageToDest = ""
%>
<!--#include file="functions.asp"-->
<!--#include file="conn.asp"-->
<!--#include file="account.asp"-->
{{#account.activation}}<%
Dim hv_row, hv_ref, hv_done
' (the link's token opens the one record it was made for: the name finds that record's state)
hv_row = hv_FindUser(Request.QueryString("u"))
hv_ref = ""
If Not IsEmpty(hv_row) Then hv_ref = hv_row(0)
hv_done = False
If hv_LinkValid(hv_ref, "ActivateToken", Request.QueryString("t")) Then
	hv_Activate hv_ref
	hv_SetUserState hv_ref, "ActivateToken", ""
	hv_done = True
{{#loginAfter}}	hv_SignIn hv_row(1), hv_row(3), "u", hv_ref
{{#account.session}}	If Not hv_OpenSession(hv_ref) Then Session.Contents.RemoveAll
{{/account.session}}{{/loginAfter}}End If
%>
{{#header}}<!--#include file="header.asp"-->
{{/header}}<h1>Activate account</h1>
<% If hv_done Then %>
<p class="hv-message alert alert-success">Your account has been activated.</p>
<% Else %>
<p class="hv-message hv-error alert alert-danger">This link is not valid or has expired.</p>
<% End If %>
<p><a class="btn btn-primary" href="login.asp">{{t.Login}}</a></p>
{{#header}}<!--#include file="footer.asp"-->
{{/header}}{{/account.activation}}
