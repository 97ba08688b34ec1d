<%@ Language="VBScript" CodePage="65001" %>
<%
' The login page.
Response.CodePage = 65001
Response.Charset = "utf-8"
Dim hv_PageToDest: hv_PageToDest = ""
%>
<!--#include file="functions.asp"-->
{{#security.useTable}}<!--#include file="conn.asp"-->
{{/security.useTable}}<%
Dim hv_name, hv_error, hv_return
hv_return = hv_ReturnUrl(Request("return"))
hv_name = ""
hv_error = ""
If Request.ServerVariables("REQUEST_METHOD") = "POST" Then
	hv_name = Trim(hv_Str(Request.Form("username")))
	If hv_Login(hv_name, hv_Str(Request.Form("password"))) Then Response.Redirect hv_return
	hv_error = "Incorrect user name or password."
End If

' Two passwords alike, with or without regard to case.
Function hv_SamePassword(a, b, caseSensitive)
	If caseSensitive Then
		hv_SamePassword = (StrComp(a, b, vbBinaryCompare) = 0)
	Else
		hv_SamePassword = (StrComp(a, b, vbTextCompare) = 0)
	End If
End Function
{{#security.hashed}}
' The MD5 hash of a text (UTF-8) as lower-case hexadecimal.
Function hv_Md5(s)
	Dim enc, md5, bytes, i, h
	Set enc = Server.CreateObject("System.Text.UTF8Encoding")
	Set md5 = Server.CreateObject("System.Security.Cryptography.MD5CryptoServiceProvider")
	bytes = md5.ComputeHash_2(enc.GetBytes_4(s))
	h = ""
	For i = 1 To LenB(bytes)
		h = h & Right("0" & LCase(Hex(AscB(MidB(bytes, i, 1)))), 2)
	Next
	hv_Md5 = h
End Function
{{/security.hashed}}
' Signs the user in; false when the name and password do not match an account.
Function hv_Login(n, p)
	hv_Login = False
	If n = "" Or p = "" Then Exit Function
{{#security.hardCode}}	If StrComp(n, {{security.adminUserVbs}}, vbTextCompare) = 0 And hv_SamePassword(p, {{security.adminPasswordVbs}}, {{security.caseSensitiveVbs}}) Then
		Session("hv_Status") = "login"
		Session("hv_UserName") = n
		Session("hv_UserLevel") = -1
		hv_Login = True
		Exit Function
	End If
{{/security.hardCode}}{{#security.useTable}}	Dim conn, cmd, rs, ok, stored
	Set conn = hv_OpenConnection()
	Set cmd = hv_Command(conn, {{security.userSqlVbs}})
	hv_AddParam cmd, 202, n
	Set rs = cmd.Execute()
	ok = False
	If Not rs.EOF Then
		stored = hv_Str(rs.Fields(0).Value)
{{#security.hashed}}		ok = stored <> "" And hv_SamePassword(hv_Md5(p), stored, False)
{{/security.hashed}}{{^security.hashed}}		ok = stored <> "" And hv_SamePassword(p, stored, {{security.caseSensitiveVbs}})
{{/security.hashed}}		If ok Then
			Session("hv_Status") = "login"
			Session("hv_UserName") = n
{{#security.hasLevelField}}			Session("hv_UserLevel") = hv_Str(rs.Fields(1).Value)
{{/security.hasLevelField}}{{^security.hasLevelField}}			Session("hv_UserLevel") = 0
{{/security.hasLevelField}}		End If
	End If
	rs.Close
	conn.Close
	hv_Login = ok
{{/security.useTable}}End Function
%>
{{#header}}<!--#include file="header.asp"-->
{{/header}}<h1>{{t.Login}}</h1>
<% If hv_error <> "" Then %><p class="hv-message hv-error"><%= hv_Html(hv_error) %></p><% End If %>
<form method="post" action="login.asp" class="hv-form hv-login">
<input type="hidden" name="return" value="<%= hv_Html(hv_return) %>">
<p><label for="username">{{t.UserName}}</label>
<input type="text" id="username" name="username" value="<%= hv_Html(hv_name) %>" autocomplete="username" required></p>
<p><label for="password">{{t.Password}}</label>
<input type="password" id="password" name="password" autocomplete="current-password" required></p>
<p><button type="submit">{{t.Login}}</button></p>
</form>
{{#header}}<!--#include file="footer.asp"-->
{{/header}}
