<%@ Language="VBScript" CodePage="65001" %>
{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}<%
' The password-recovery page: a link to set a new password is sent to the account's address.
Response.CodePage = {{codePage}}
Response.Charset = {{charsetVbs}}
Dim hv_PageToDest: hv_PageToDest = ""
%>
<!--#include file="functions.asp"-->
<!--#include file="conn.asp"-->
<!--#include file="account.asp"-->
{{#account.recovery}}<%
Dim conn, cmd, rs, hv_errors, hv_done, hv_address
hv_errors = ""
hv_done = False
hv_address = ""
If Request.ServerVariables("REQUEST_METHOD") = "POST" Then
	hv_RequireToken
	hv_address = Trim(hv_Str(Request.Form("email")))
{{#captcha}}	If Not hv_CaptchaPassed() Then hv_errors = hv_AddError(hv_errors, "The answer to the question is not correct.")
{{/captcha}}	If Not hv_IsEmail(hv_address) Then hv_errors = hv_AddError(hv_errors, "Please enter a valid e-mail address.")
	If hv_errors = "" Then
		Set conn = hv_OpenConnection()
		Set cmd = hv_Command(conn, {{account.byEmailVbs}})
		hv_AddParam cmd, 202, hv_address
		Set rs = cmd.Execute()
		' The stored password is never sent: the message holds a one-time link to set a new one.
		If Not rs.EOF Then hv_SendMail hv_Str(rs.Fields(1).Value), "Password recovery", "<p>A new password was asked for the account " & hv_Html(rs.Fields(0).Value) & ".</p><p><a href=""" & hv_Html(hv_LinkUrl("resetpwd.asp", hv_Str(rs.Fields(0).Value), hv_NewLink(hv_Str(rs.Fields(0).Value), "ResetToken"))) & """>Set a new password</a> (the link is valid for {{account.linkHours}} hours).</p>"
		rs.Close
		conn.Close
		' The same answer whether or not an account has the address.
		hv_done = True
	End If
End If
%>
{{#header}}<!--#include file="header.asp"-->
{{/header}}<h1>Forgot password</h1>
<% If hv_done Then %>
<p class="hv-message">If an account has this e-mail address, a message with a link to set a new password has been sent to it.</p>
<% Else %>
<%= hv_ErrorList(hv_errors) %>
<form method="post" action="forgotpwd.asp" class="hv-form hv-forgot-password" novalidate>
<%= hv_TokenField() %>
<p><label for="email">E-mail address<span class="hv-required">*</span></label>
<input type="email" id="email" name="email" value="<%= hv_Html(hv_address) %>" autocomplete="email" required></p>
{{#captcha}}<%= hv_CaptchaHtml() %>
{{/captcha}}<p><button type="submit">Send</button> <a href="login.asp">{{t.Login}}</a></p>
</form>
<% End If %>
{{#header}}<!--#include file="footer.asp"-->
{{/header}}{{/account.recovery}}
