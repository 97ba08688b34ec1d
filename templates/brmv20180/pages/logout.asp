<%@ Language="VBScript" CodePage="65001" %>
{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}<%
Response.CodePage = {{codePage}}
Response.Charset = {{charsetVbs}}
Dim hv_PageToDest: hv_PageToDest = ""
%>
<!--#include file="functions.asp"-->
{{#account}}{{#account.useTable}}<!--#include file="conn.asp"-->
{{/account.useTable}}<!--#include file="account.asp"-->
{{/account}}{{#loginOptions.logoutConnection}}<!--#include file="conn.asp"-->
{{/loginOptions.logoutConnection}}<%
' Signs the user out and goes back to the login page: only by the logout form's POST, so that a
' link or picture of another site cannot sign the visitor out.
If hv_TokenPassed() Then
{{#loginOptions.audit}}	If Session("hv_Status") = "login" Then hv_AuditLoginLogout "logout", hv_Str(Session("hv_UserName"))
{{/loginOptions.audit}}{{#loginOptions.remember}}	' The user's remembered sign-ins end everywhere, not only in this browser.
	If Session("hv_Status") = "login" Then hv_EndRemembered hv_Str(Session("hv_UserKey"))
	Response.AddHeader "Set-Cookie", "hv_remember=; Max-Age=0; Path=/; HttpOnly; SameSite=Lax"
{{/loginOptions.remember}}	Response.AddHeader "Set-Cookie", "hv_signin=; Max-Age=0; Path=/; HttpOnly; SameSite=Lax"
{{#account.session}}	hv_CloseSession
{{/account.session}}	Session.Contents.RemoveAll
	Session.Abandon
	Response.Redirect "login.asp"
End If
{{#loginOptions.remember}}{{loginOptionsVbs}}{{/loginOptions.remember}}%>
<!DOCTYPE html>
<html>
<head>
<meta charset="{{charsetHtml}}">
<title>{{t.Logout}}</title>
</head>
<body>
<form method="post" action="logout.asp">
<%= hv_TokenField() %>
<p><button type="submit">{{t.Logout}}</button></p>
</form>
</body>
</html>
