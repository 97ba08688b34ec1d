<%@ Language="VBScript" CodePage="65001" %>
<%
Response.CodePage = 65001
Response.Charset = "utf-8"
Dim hv_PageToDest: hv_PageToDest = ""
%>
<!--#include file="functions.asp"-->
{{#account.session}}{{#account.useTable}}<!--#include file="conn.asp"-->
{{/account.useTable}}<!--#include file="account.asp"-->
{{/account.session}}<%
' Signs the user out and goes back to the login page: only by the logout form's POST, so that a
' link or picture of another site cannot sign the visitor out.
If hv_TokenPassed() Then
{{#account.session}}	hv_CloseSession
{{/account.session}}	Session.Contents.RemoveAll
	Session.Abandon
	Response.Redirect "login.asp"
End If
%>
<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>{{t.Logout}}</title>
</head>
<body>
<form method="post" action="logout.asp">
<%= hv_TokenField() %>
<p><button type="submit">{{t.Logout}}</button></p>
</form>
</body>
</html>
