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
Dim conn, cmd, rs, hv_errors, hv_done, hv_address, hv_ref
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
		' (the link's token is kept with the account's record; a name that several records spell
		' reaches none of them)
		hv_ref = ""
		If Not rs.EOF Then hv_ref = hv_UserRef(rs.Fields(0).Value)
		If hv_ref <> "" Then hv_SendMail hv_Str(rs.Fields(1).Value), "Password recovery", "<p>A new password was asked for the account " & hv_Html(rs.Fields(0).Value) & ".</p><p><a href=""" & hv_Html(hv_LinkUrl("resetpwd.asp", hv_Str(rs.Fields(0).Value), hv_NewLink(hv_ref, "ResetToken"))) & """>Set a new password</a> (the link is valid for {{account.linkHours}} hours).</p>"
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
<p class="hv-message alert alert-info">If an account has this e-mail address, a message with a link to set a new password has been sent to it.</p>
<% Else %>
<%= hv_ErrorList(hv_errors) %>
<div class="box box-primary hv-box"><div class="box-body">
<form method="post" action="forgotpwd.asp" class="hv-form hv-forgot-password form-horizontal" novalidate>
<%= hv_TokenField() %>
<div class="form-group"><label class="col-sm-3 control-label" for="email">E-mail address<span class="hv-required">*</span></label>
<div class="col-sm-9"><input type="email" id="email" name="email" value="<%= hv_Html(hv_address) %>" autocomplete="email" required class="form-control"><span class="help-block hv-field-message"></span></div></div>
{{#captcha}}<%= hv_CaptchaHtml() %>
{{/captcha}}<div class="form-group hv-form-buttons"><div class="col-sm-offset-3 col-sm-9"><button type="submit" class="btn btn-primary">Send</button> <a class="btn btn-default" href="login.asp">{{t.Login}}</a></div></div>
</form>
</div></div>
<% End If %>
{{#header}}<!--#include file="footer.asp"-->
{{/header}}{{/account.recovery}}
