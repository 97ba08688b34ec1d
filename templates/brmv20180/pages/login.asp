<%@ Language="VBScript" CodePage="65001" %>
{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}<%
' The login page.
Response.CodePage = {{codePage}}
Response.Charset = {{charsetVbs}}
Dim hv_PageToDest: hv_PageToDest = ""
%>
<!--#include file="functions.asp"-->
{{#security.useTable}}<!--#include file="conn.asp"-->
{{/security.useTable}}{{#loginOptions.loginConnection}}<!--#include file="conn.asp"-->
{{/loginOptions.loginConnection}}{{#account}}<!--#include file="account.asp"-->
{{/account}}<%
Dim hv_name, hv_error, hv_return
' (the return address only from the query string or the login form, never from a cookie)
hv_return = hv_ReturnUrl(hv_Request("return"))
hv_name = ""
hv_error = ""
{{#loginOptions.remember}}If Request.ServerVariables("REQUEST_METHOD") <> "POST" And Session("hv_Status") <> "login" Then
	If hv_RememberedLogin() Then Response.Redirect hv_return
End If
{{/loginOptions.remember}}If Request.ServerVariables("REQUEST_METHOD") = "POST" And Not hv_TokenPassed() Then
	' A login sent from another site's page (or an expired form) is not taken.
	hv_name = Trim(hv_Str(Request.Form("username")))
	hv_error = "This form has expired or was not sent from this site. Please try again."
ElseIf Request.ServerVariables("REQUEST_METHOD") = "POST" Then
	hv_name = Trim(hv_Str(Request.Form("username")))
{{^account}}{{^loginOptions}}	If hv_Login(hv_name, hv_Str(Request.Form("password"))) Then Response.Redirect hv_return
{{/loginOptions}}{{#loginOptions}}	If hv_Login(hv_name, hv_Str(Request.Form("password"))) Then
		hv_SignedIn hv_name, hv_Str(Request.Form("rememberme")) = "1"
		Response.Redirect hv_return
	End If
{{/loginOptions}}	hv_error = "Incorrect user name or password."
{{/account}}{{#account}}	hv_error = hv_CheckedLogin(hv_name, hv_Str(Request.Form("password")))
{{#loginOptions}}	If hv_error = "" Then hv_SignedIn hv_name, hv_Str(Request.Form("rememberme")) = "1"
{{/loginOptions}}{{#account.expiry}}	If hv_error = "" And Session("hv_PasswordExpired") = True Then Response.Redirect "changepwd.asp?expired=1"
{{/account.expiry}}	If hv_error = "" Then Response.Redirect hv_return
{{/account}}End If

{{^account}}{{passwordFunctions}}{{/account}}{{loginOptionsVbs}}' Signs the user in; false when the name and password do not match an account.
Function hv_Login(n, p)
	hv_Login = False
	If n = "" Or p = "" Then Exit Function
{{#security.hardCode}}	If StrComp(n, {{security.adminUserVbs}}, vbTextCompare) = 0 And hv_SamePassword(p, {{security.adminPasswordVbs}}, {{security.caseSensitiveVbs}}) Then
		hv_SignIn {{security.adminUserVbs}}, -1, "h", "h:"
		hv_Login = True
		Exit Function
	End If
{{/security.hardCode}}{{#security.useTable}}	Dim row, ok, stored
	' (the one record of the name whatever its letter case)
	row = hv_FindUser(n)
	ok = False
	If Not IsEmpty(row) Then
		stored = row(2)
{{#security.hashed}}		ok = stored <> "" And hv_SamePassword(hv_Md5(p), LCase(stored), True)
{{/security.hashed}}{{^security.hashed}}		ok = stored <> "" And hv_SamePassword(p, stored, {{security.caseSensitiveVbs}})
{{/security.hashed}}		If ok Then
			hv_SignIn row(1), row(3), "u", row(0)
{{#owner}}			hv_StoreUserIds row(0)
{{/owner}}		End If
	End If
	hv_Login = ok
{{/security.useTable}}End Function
%>
{{#header}}<!--#include file="header.asp"-->
{{/header}}<div class="login-box hv-login-box">
<h1>{{t.Login}}</h1>
<% If hv_error <> "" Then %><p class="hv-message hv-error alert alert-danger"><%= hv_Html(hv_error) %></p><% End If %>
<div class="box box-primary hv-box"><div class="box-body">
<form method="post" action="login.asp" class="hv-form hv-login">
<%= hv_TokenField() %>
<input type="hidden" name="return" value="<%= hv_Html(hv_return) %>">
<div class="form-group"><label class="control-label" for="username">{{t.UserName}}</label>
<input type="text" id="username" name="username" value="<%= hv_Html(hv_name) %>" autocomplete="username" required class="form-control"></div>
<div class="form-group"><label class="control-label" for="password">{{t.Password}}</label>
<input type="password" id="password" name="password" autocomplete="current-password" required class="form-control"></div>
{{#account.loginCaptcha}}<%= hv_CaptchaHtml() %>
{{/account.loginCaptcha}}{{#loginOptions.remember}}<div class="checkbox"><label><input type="checkbox" name="rememberme" value="1"> Remember me</label></div>
{{/loginOptions.remember}}<p><button type="submit" class="btn btn-primary">{{t.Login}}</button></p>
</form>
</div></div>
{{#account.links}}<p class="hv-account-links">{{#account.register}}<a href="register.asp">Register</a> {{/account.register}}{{#account.recovery}}<a href="forgotpwd.asp">Forgot password</a>{{/account.recovery}}</p>
{{/account.links}}</div>
{{#header}}<!--#include file="footer.asp"-->
{{/header}}
