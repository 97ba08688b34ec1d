<%@ Language="VBScript" CodePage="65001" %>
{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}<%
' The change-password page of a signed-in user.
Response.CodePage = {{codePage}}
Response.Charset = {{charsetVbs}}
Dim hv_PageToDest: hv_PageToDest = ""
%>
<!--#include file="functions.asp"-->
<!--#include file="conn.asp"-->
<!--#include file="account.asp"-->
{{#account.changePassword}}<%
Dim hv_errors, hv_done, hv_name, hv_ref, hv_new
If hv_UserLevelId() = -2 Then Response.Redirect "login.asp?return=" & Server.URLEncode(Request.ServerVariables("URL"))
hv_name = hv_Str(Session("hv_UserName"))
hv_ref = hv_Str(Session("hv_UserKey"))
hv_errors = ""
hv_done = False
If Request.ServerVariables("REQUEST_METHOD") = "POST" Then
	hv_RequireToken
	hv_new = hv_Str(Request.Form("newpassword"))
{{#captcha}}	If Not hv_CaptchaPassed() Then hv_errors = hv_AddError(hv_errors, "The answer to the question is not correct.")
{{/captcha}}	If hv_new = "" Then hv_errors = hv_AddError(hv_errors, "Please enter the new password.")
	If hv_new <> hv_Str(Request.Form("confirmpassword")) Then hv_errors = hv_AddError(hv_errors, "The two passwords are not the same.")
{{account.newPassword.checkVbs}}	If hv_errors = "" Then
		If Not hv_UserExists(hv_ref) Then
			hv_errors = hv_AddError(hv_errors, "The password of this account cannot be changed here.")
		ElseIf Not hv_PasswordMatches(hv_ref, hv_Str(Request.Form("oldpassword"))) Then
			hv_errors = hv_AddError(hv_errors, "The current password is not correct.")
		ElseIf hv_SetPassword(hv_ref, hv_new) Then
			hv_done = True
{{#account.expiry}}			Session("hv_PasswordExpired") = False
{{/account.expiry}}{{#sendMail}}			' The notice never holds the password.
			hv_SendMail hv_UserEmail(hv_ref), "Password changed", "<p>The password of your account " & hv_Html(hv_name) & " has been changed.</p>"
{{/sendMail}}		End If
	End If
End If
%>
{{#header}}<!--#include file="header.asp"-->
{{/header}}<h1>Change password</h1>
<% If hv_done Then %>
<p class="hv-message alert alert-success">Your password has been changed.</p>
<% Else %>
{{#account.expiry}}<% If Session("hv_PasswordExpired") = True Then %><p class="hv-message hv-error alert alert-warning">Your password has expired. Please change it.</p><% End If %>
{{/account.expiry}}<%= hv_ErrorList(hv_errors) %>
<div class="box box-primary hv-box"><div class="box-body">
<form method="post" action="changepwd.asp" class="hv-form hv-change-password form-horizontal" novalidate>
<%= hv_TokenField() %>
<div class="form-group"><label class="col-sm-3 control-label" for="oldpassword">Current password<span class="hv-required">*</span></label>
<div class="col-sm-9"><input type="password" id="oldpassword" name="oldpassword" autocomplete="current-password" required class="form-control"><span class="help-block hv-field-message"></span></div></div>
<div class="form-group"><label class="col-sm-3 control-label" for="newpassword">New password<span class="hv-required">*</span></label>
<div class="col-sm-9"><input type="password" id="newpassword" name="newpassword" autocomplete="new-password" required{{account.newPassword.attrsHtml}} class="form-control">{{account.newPassword.extrasHtml}}<span class="help-block hv-field-message"></span></div></div>
<div class="form-group"><label class="col-sm-3 control-label" for="confirmpassword">Confirm password<span class="hv-required">*</span></label>
<div class="col-sm-9"><input type="password" id="confirmpassword" name="confirmpassword" autocomplete="new-password" required class="form-control"><span class="help-block hv-field-message"></span></div></div>
{{#captcha}}<%= hv_CaptchaHtml() %>
{{/captcha}}<div class="form-group hv-form-buttons"><div class="col-sm-offset-3 col-sm-9"><button type="submit" class="btn btn-primary">Change password</button></div></div>
</form>
</div></div>
<% End If %>
{{#header}}<!--#include file="footer.asp"-->
{{/header}}{{/account.changePassword}}
