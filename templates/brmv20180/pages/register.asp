<%@ Language="VBScript" CodePage="65001" %>
{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}<%
' The registration page: a new account of the user table.
Response.CodePage = {{codePage}}
Response.Charset = {{charsetVbs}}
Dim hv_PageToDest: hv_PageToDest = ""
%>
<!--#include file="functions.asp"-->
<!--#include file="conn.asp"-->
<!--#include file="account.asp"-->
{{#account.register}}{{writeIncludeHtml}}{{/account.register}}{{#account.register}}<%
Dim conn, cmd, hv_errors, hv_done, hv_mailError, hv_d, hv_ref, hv_found, hv_v({{valueCount}})
hv_errors = ""
hv_done = False
hv_mailError = ""
If Request.ServerVariables("REQUEST_METHOD") = "POST" Then
	hv_RequireToken
{{#items}}{{#isPassword}}	hv_v({{i}}) = hv_Str(Request.Form("x{{i}}"))
{{/isPassword}}{{^isPassword}}	hv_v({{i}}) = Trim(hv_Str(Request.Form("x{{i}}")))
{{/isPassword}}{{/items}}{{#captcha}}	If Not hv_CaptchaPassed() Then hv_errors = hv_AddError(hv_errors, "The answer to the question is not correct.")
{{/captcha}}{{#items}}{{#required}}	If hv_v({{i}}) = "" Then hv_errors = hv_AddError(hv_errors, "Please enter " & {{captionVbs}} & ".")
{{/required}}{{#numeric}}	If hv_v({{i}}) <> "" And Not hv_IsNumberText(hv_v({{i}})) Then hv_errors = hv_AddError(hv_errors, {{captionVbs}} & " must be a number.")
{{/numeric}}{{#date}}	If hv_v({{i}}) <> "" And IsNull(hv_ParseDate(hv_v({{i}}))) Then hv_errors = hv_AddError(hv_errors, {{captionVbs}} & " must be a date.")
{{/date}}{{#confirm}}	If hv_v({{i}}) <> hv_Str(Request.Form("c{{i}}")) Then hv_errors = hv_AddError(hv_errors, "The two passwords are not the same.")
{{/confirm}}{{strengthCheckVbs}}{{/items}}{{#emailIndex}}	If hv_v({{emailIndex}}) <> "" And Not hv_IsEmail(hv_v({{emailIndex}})) Then hv_errors = hv_AddError(hv_errors, "The e-mail address is not valid.")
{{/emailIndex}}	Set conn = hv_OpenConnection()
{{^writeRoutine}}	' (a name that differs from an account's only in letter case is that account's)
	If hv_errors = "" Then
		If hv_NamedUsers(hv_v({{loginIndex}}), hv_found) > 0 Then hv_errors = hv_AddError(hv_errors, "This user name is already taken.")
{{#account.hardCode}}		If StrComp(Trim(hv_v({{loginIndex}})), {{security.adminUserVbs}}, vbTextCompare) = 0 Then hv_errors = hv_AddErrorOnce(hv_errors, "This user name is already taken.")
{{/account.hardCode}}	End If
{{/writeRoutine}}{{#writeRoutine}}	If hv_errors = "" Then
		' The account goes through the user table's write routine.
{{valuesVbs}}{{#activatedParam}}		hv_d({{activatedNameVbs}}) = "0"
{{/activatedParam}}		hv_errors = {{writeRoutine}}(conn, "register", Array(), hv_d)
	End If
{{/writeRoutine}}	If hv_errors = "" Then
{{^writeRoutine}}		Set cmd = hv_Command(conn, {{insertVbs}})
{{#items}}{{#isPassword}}		hv_AddParam cmd, 202, hv_StoredPassword(hv_v({{i}}))
{{/isPassword}}{{^isPassword}}		hv_AddParam cmd, {{paramType}}, hv_v({{i}})
{{/isPassword}}{{/items}}{{#activatedParam}}		hv_AddParam cmd, {{paramType}}, "0"
{{/activatedParam}}		cmd.Execute
{{/writeRoutine}}		hv_done = True
		' (the new account's record)
		hv_ref = hv_UserRef(hv_v({{loginIndex}}))
{{#sendMail}}		hv_mailError = hv_RegisterMail(hv_v({{loginIndex}}), hv_ref, hv_v({{emailIndex}}))
{{/sendMail}}{{#loginAfter}}		If hv_ref <> "" Then hv_SignIn hv_v({{loginIndex}}), 0, "u", hv_ref
{{#account.session}}		If Not hv_OpenSession(hv_ref) Then Session.Contents.RemoveAll
{{/account.session}}{{/loginAfter}}	End If
	conn.Close
{{#returnUrlVbs}}	If hv_done And hv_mailError = "" Then Response.Redirect {{returnUrlVbs}}
{{/returnUrlVbs}}End If
{{#sendMail}}
{{registerMailFunction}}{{/sendMail}}%>
{{#header}}<!--#include file="header.asp"-->
{{/header}}<h1>Register</h1>
<% If hv_done Then %>
<p class="hv-message alert alert-success">{{#account.activation}}Your account has been registered. Please activate it with the link sent to your e-mail address.{{/account.activation}}{{^account.activation}}Your account has been registered.{{/account.activation}}</p>
<% If hv_mailError <> "" Then %><p class="hv-message hv-error alert alert-danger"><%= hv_Html(hv_mailError) %></p><% End If %>
<p><a class="btn btn-primary" href="login.asp">{{t.Login}}</a></p>
<% Else %>
<%= hv_ErrorList(hv_errors) %>
<div class="box box-primary hv-box"><div class="box-body">
<form method="post" action="register.asp" class="hv-form hv-register form-horizontal"{{confirm}} novalidate>
<%= hv_TokenField() %>
{{#registerFormPages}}{{openHtml}}{{#items}}<div class="form-group"><label class="col-sm-3 control-label" for="x{{i}}">{{captionHtml}}{{requiredHtml}}</label>
<div class="col-sm-9">{{controlHtml}}<span class="help-block hv-field-message"></span></div></div>
{{#confirm}}<div class="form-group"><label class="col-sm-3 control-label" for="c{{i}}">Confirm password<span class="hv-required">*</span></label>
<div class="col-sm-9"><input type="password" id="c{{i}}" name="c{{i}}" autocomplete="new-password" required class="form-control"><span class="help-block hv-field-message"></span></div></div>
{{/confirm}}{{/items}}{{closeHtml}}{{/registerFormPages}}{{#captcha}}<%= hv_CaptchaHtml() %>
{{/captcha}}<div class="form-group hv-form-buttons"><div class="col-sm-offset-3 col-sm-9"><button type="submit" class="btn btn-primary">Register</button> <a class="btn btn-default" href="login.asp">{{t.Login}}</a></div></div>
</form>
</div></div>
<% End If %>
{{#header}}<!--#include file="footer.asp"-->
{{/header}}{{/account.register}}
