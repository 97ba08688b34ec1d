<%@ Language="VBScript" CodePage="65001" %>
{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}<%
' The page of the recovery link: sets a new password.
Response.CodePage = {{codePage}}
Response.Charset = {{charsetVbs}}
Dim hv_PageToDest: hv_PageToDest = ""
%>
<!--#include file="functions.asp"-->
<!--#include file="conn.asp"-->
<!--#include file="account.asp"-->
{{#account.recovery}}<%
Dim hv_errors, hv_done, hv_name, hv_ref, hv_token, hv_valid, hv_new
hv_name = hv_Str(hv_Request("u"))
hv_token = hv_Str(hv_Request("t"))
' (the token is kept with the record it was made for: a name of another record finds no token)
hv_ref = hv_UserRef(hv_name)
hv_valid = hv_LinkValid(hv_ref, "ResetToken", hv_token)
hv_errors = ""
hv_done = False
If hv_valid And Request.ServerVariables("REQUEST_METHOD") = "POST" Then
	hv_RequireToken
	hv_new = hv_Str(Request.Form("newpassword"))
	If hv_new = "" Then hv_errors = hv_AddError(hv_errors, "Please enter the new password.")
	If hv_new <> hv_Str(Request.Form("confirmpassword")) Then hv_errors = hv_AddError(hv_errors, "The two passwords are not the same.")
{{account.newPassword.checkVbs}}	If hv_errors = "" Then
		hv_done = hv_SetPassword(hv_ref, hv_new)
		hv_SetUserState hv_ref, "ResetToken", ""
		hv_SetUserState hv_ref, "LoginRetry", ""
	End If
End If
%>
{{#header}}<!--#include file="header.asp"-->
{{/header}}<h1>Set a new password</h1>
<% If hv_done Then %>
<p class="hv-message alert alert-success">Your password has been changed.</p>
<p><a class="btn btn-primary" href="login.asp">{{t.Login}}</a></p>
<% ElseIf Not hv_valid Then %>
<p class="hv-message hv-error alert alert-danger">This link is not valid or has expired.</p>
<p><a class="btn btn-default" href="forgotpwd.asp">Forgot password</a></p>
<% Else %>
<%= hv_ErrorList(hv_errors) %>
<div class="box box-primary hv-box"><div class="box-body">
<form method="post" action="resetpwd.asp" class="hv-form hv-reset-password form-horizontal" novalidate>
<%= hv_TokenField() %>
<input type="hidden" name="u" value="<%= hv_Html(hv_name) %>">
<input type="hidden" name="t" value="<%= hv_Html(hv_token) %>">
<div class="form-group"><label class="col-sm-3 control-label" for="newpassword">New password<span class="hv-required">*</span></label>
<div class="col-sm-9"><input type="password" id="newpassword" name="newpassword" autocomplete="new-password" required{{account.newPassword.attrsHtml}} class="form-control">{{account.newPassword.extrasHtml}}<span class="help-block hv-field-message"></span></div></div>
<div class="form-group"><label class="col-sm-3 control-label" for="confirmpassword">Confirm password<span class="hv-required">*</span></label>
<div class="col-sm-9"><input type="password" id="confirmpassword" name="confirmpassword" autocomplete="new-password" required class="form-control"><span class="help-block hv-field-message"></span></div></div>
<div class="form-group hv-form-buttons"><div class="col-sm-offset-3 col-sm-9"><button type="submit" class="btn btn-primary">Save</button></div></div>
</form>
</div></div>
<% End If %>
{{#header}}<!--#include file="footer.asp"-->
{{/header}}{{/account.recovery}}
