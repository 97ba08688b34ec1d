<%@ Language="VBScript" CodePage="65001" %>
{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}<%
' The administrator's actions on an account of the user table's list page.
Response.CodePage = {{codePage}}
Response.Charset = {{charsetVbs}}
Dim hv_PageToDest: hv_PageToDest = ""
%>
<!--#include file="functions.asp"-->
<!--#include file="conn.asp"-->
<!--#include file="account.asp"-->
{{#account.userList}}<%
Dim hv_do, hv_action, hv_name, hv_ref, hv_message, hv_failed, hv_return
If Request.ServerVariables("REQUEST_METHOD") <> "POST" Then Response.Redirect "default.asp"
If hv_UserLevelId() <> -1 Then
	Response.Status = "403 Forbidden"
	Response.Write "<p class=""hv-message"">You do not have permission to use this page.</p>"
	Response.End
End If
hv_RequireToken
hv_return = hv_ReturnUrl(Request.Form("return"))
' The button's value: the action, ":" and the account's login name.
hv_do = hv_Str(Request.Form("hv_do"))
hv_action = Left(hv_do, InStr(hv_do & ":", ":") - 1)
hv_name = Mid(hv_do, Len(hv_action) + 2)
hv_failed = True
' (the one record of the name whatever its letter case)
hv_ref = hv_UserRef(hv_name)
If hv_ref = "" Then
	hv_message = "This account does not exist."
Else
	hv_failed = False
	Select Case hv_action
{{#sessions}}	Case "sessions"
		hv_SetUserState hv_ref, "LoginSessions", ""
		hv_message = "The sessions of " & hv_name & " have been reset."
{{/sessions}}{{#retry}}	Case "retry"
		hv_SetUserState hv_ref, "LoginRetry", ""
		hv_message = "The failed login attempts of " & hv_name & " have been reset."
{{/retry}}{{#expire}}	Case "expire"
		hv_SetUserState hv_ref, "PasswordExpired", "1"
		hv_message = "The password of " & hv_name & " has been set expired."
{{/expire}}{{#resend}}	Case "resend"
		hv_message = hv_RegisterMail(hv_name, hv_ref, hv_UserEmail(hv_ref))
		hv_failed = (hv_message <> "")
		If Not hv_failed Then hv_message = "The registration e-mail has been sent to " & hv_name & "."
{{/resend}}	Case Else
		hv_failed = True
		hv_message = "Unknown action."
	End Select
End If
%>
{{#header}}<!--#include file="header.asp"-->
{{/header}}<h1>Accounts</h1>
<p class="hv-message alert<% If hv_failed Then %> hv-error alert-danger<% Else %> alert-success<% End If %>"><%= hv_Html(hv_message) %></p>
<p><a class="btn btn-default" href="<%= hv_Html(hv_return) %>">Back</a></p>
{{#header}}<!--#include file="footer.asp"-->
{{/header}}{{#resend}}<%
{{registerMailFunction}}%>
{{/resend}}{{/account.userList}}
