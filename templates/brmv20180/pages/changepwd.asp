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
Dim hv_errors, hv_done, hv_name, hv_new
If Session("hv_Status") <> "login" Then Response.Redirect "login.asp?return=" & Server.URLEncode(Request.ServerVariables("URL"))
hv_name = hv_Str(Session("hv_UserName"))
hv_errors = ""
hv_done = False
If Request.ServerVariables("REQUEST_METHOD") = "POST" Then
	hv_RequireToken
	hv_new = hv_Str(Request.Form("newpassword"))
{{#captcha}}	If Not hv_CaptchaPassed() Then hv_errors = hv_AddError(hv_errors, "The answer to the question is not correct.")
{{/captcha}}	If hv_new = "" Then hv_errors = hv_AddError(hv_errors, "Please enter the new password.")
	If hv_new <> hv_Str(Request.Form("confirmpassword")) Then hv_errors = hv_AddError(hv_errors, "The two passwords are not the same.")
{{account.newPassword.checkVbs}}	If hv_errors = "" Then
		If Not hv_UserExists(hv_name) Then
			hv_errors = hv_AddError(hv_errors, "The password of this account cannot be changed here.")
		ElseIf Not hv_PasswordMatches(hv_name, hv_Str(Request.Form("oldpassword"))) Then
			hv_errors = hv_AddError(hv_errors, "The current password is not correct.")
		ElseIf hv_SetPassword(hv_name, hv_new) Then
			hv_done = True
{{#account.expiry}}			Session("hv_PasswordExpired") = False
{{/account.expiry}}{{#sendMail}}			' The notice never holds the password.
			hv_SendMail hv_UserEmail(hv_name), "Password changed", "<p>The password of your account " & hv_Html(hv_name) & " has been changed.</p>"
{{/sendMail}}		End If
	End If
End If
%>
{{#header}}<!--#include file="header.asp"-->
{{/header}}<h1>Change password</h1>
<% If hv_done Then %>
<p class="hv-message">Your password has been changed.</p>
<% Else %>
{{#account.expiry}}<% If Session("hv_PasswordExpired") = True Then %><p class="hv-message hv-error">Your password has expired. Please change it.</p><% End If %>
{{/account.expiry}}<%= hv_ErrorList(hv_errors) %>
<form method="post" action="changepwd.asp" class="hv-form hv-change-password" novalidate>
<%= hv_TokenField() %>
<p><label for="oldpassword">Current password<span class="hv-required">*</span></label>
<input type="password" id="oldpassword" name="oldpassword" autocomplete="current-password" required></p>
<p><label for="newpassword">New password<span class="hv-required">*</span></label>
<input type="password" id="newpassword" name="newpassword" autocomplete="new-password" required{{account.newPassword.attrsHtml}}>{{account.newPassword.extrasHtml}}</p>
<p><label for="confirmpassword">Confirm password<span class="hv-required">*</span></label>
<input type="password" id="confirmpassword" name="confirmpassword" autocomplete="new-password" required></p>
{{#captcha}}<%= hv_CaptchaHtml() %>
{{/captcha}}<p><button type="submit">Change password</button></p>
</form>
<% End If %>
{{#header}}<!--#include file="footer.asp"-->
{{/header}}{{/account.changePassword}}
