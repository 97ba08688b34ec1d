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
Dim conn, cmd, hv_name, hv_done
hv_name = hv_Str(Request.QueryString("u"))
hv_done = False
If hv_LinkValid(hv_name, "ActivateToken", Request.QueryString("t")) Then
	Set conn = hv_OpenConnection()
	Set cmd = hv_Command(conn, {{updateVbs}})
	hv_AddParam cmd, {{paramType}}, "1"
	hv_AddParam cmd, 202, hv_name
	cmd.Execute
	conn.Close
	hv_SetUserState hv_name, "ActivateToken", ""
	hv_done = True
{{#loginAfter}}	hv_SignIn hv_name, 0, "u"
{{#account.session}}	If Not hv_OpenSession(hv_name) Then Session.Contents.RemoveAll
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
