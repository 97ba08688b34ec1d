<%
' The account functions of the site: a user's stored state, one-time links, the question that
' shows a person fills a form, and the checks of the login page.
{{passwordFunctions}}
' A password as the user table keeps it.
Function hv_StoredPassword(p)
{{#account.hashed}}	hv_StoredPassword = hv_Md5(p)
{{/account.hashed}}{{^account.hashed}}	hv_StoredPassword = p
{{/account.hashed}}End Function

' Seconds since 2000: whole numbers, read the same under every locale.
Function hv_Seconds()
	hv_Seconds = DateDiff("s", DateSerial(2000, 1, 1), Now())
End Function

' A random token of 64 hexadecimal digits, from two system GUIDs.
Function hv_NewToken()
	Dim t, i
	t = ""
	For i = 1 To 2
		t = t & Mid(Server.CreateObject("Scriptlet.TypeLib").Guid, 2, 36)
	Next
	hv_NewToken = LCase(Replace(t, "-", ""))
End Function

' An account's stored state: "key=value" lines that belong to the account's reference a (the
' hard-coded administrator's "h:", or "u:" and the key of its record in the user table, never a
' name that another record can also spell): in the record's profile field, else (and for the
' hard-coded administrator) in the server's memory.
Function hv_UserStateText(a)
	hv_UserStateText = hv_Str(Application("hv_UserState_" & a))
{{#account.profile}}	Dim conn, cmd, rs
	Set conn = hv_OpenConnection()
	Set cmd = hv_Command(conn, {{account.profile.selectVbs}})
	If hv_UserKeyParams(cmd, a) Then
		Set rs = cmd.Execute()
		If Not rs.EOF Then hv_UserStateText = hv_Str(rs.Fields(0).Value)
		rs.Close
	End If
	conn.Close
{{/account.profile}}End Function

Function hv_UserState(n, key)
	Dim entry
	hv_UserState = ""
	For Each entry In Split(Replace(hv_UserStateText(n), vbCr, ""), vbLf)
		If Left(entry, Len(key) + 1) = key & "=" Then hv_UserState = Mid(entry, Len(key) + 2)
	Next
End Function

Sub hv_SetUserState(n, key, value)
	Dim entry, s, written
	s = ""
	For Each entry In Split(Replace(hv_UserStateText(n), vbCr, ""), vbLf)
		If entry <> "" And Left(entry, Len(key) + 1) <> key & "=" Then s = s & entry & vbCrLf
	Next
	If hv_Str(value) <> "" Then s = s & key & "=" & Replace(Replace(hv_Str(value), vbCr, ""), vbLf, "") & vbCrLf
	written = 0
{{#account.profile}}	Dim conn, cmd
	Set conn = hv_OpenConnection()
	Set cmd = hv_Command(conn, {{account.profile.updateVbs}})
	hv_AddParam cmd, 202, s
	If hv_UserKeyParams(cmd, n) Then cmd.Execute written
	conn.Close
{{/account.profile}}	If written = 0 And n <> "" Then
		Application.Lock
		Application("hv_UserState_" & n) = s
		Application.UnLock
	End If
End Sub

' A token as it is kept: hashed, whatever the password setting, so the stored state opens no link.
Function hv_KeptToken(t)
	hv_KeptToken = hv_Md5(t)
End Function

' Starts a one-time link of the user's (reset or activation): a new token, kept with its time.
Function hv_NewLink(n, key)
	Dim t
	t = hv_NewToken()
	hv_SetUserState n, key, hv_KeptToken(t) & ":" & hv_Seconds()
	hv_NewLink = t
End Function

' True when the token is the user's current one of that kind and not older than {{account.linkHours}} hours.
Function hv_LinkValid(n, key, t)
	Dim parts
	hv_LinkValid = False
	If hv_Str(n) = "" Or Len(hv_Str(t)) <> 64 Then Exit Function
	parts = Split(hv_UserState(n, key), ":")
	If UBound(parts) <> 1 Then Exit Function
	If StrComp(parts(0), hv_KeptToken(hv_Str(t)), vbBinaryCompare) <> 0 Or Not IsNumeric(parts(1)) Then Exit Function
	hv_LinkValid = (hv_Seconds() - CDbl(parts(1)) <= {{account.linkHours}} * 3600)
End Function

' The address of a page of the site, for links in messages: on the project's site address where
' it has one, else on the server's own address, never on the host the request names (its Host
' header is the sender's to choose).
Function hv_SiteUrl(page)
	Dim s, port, p, host
	s = {{account.siteOriginVbs}}
	If s = "" Then
		If LCase(hv_Str(Request.ServerVariables("HTTPS"))) = "on" Then s = "https://" Else s = "http://"
		host = hv_Str(Request.ServerVariables("LOCAL_ADDR"))
		If InStr(host, ":") > 0 Then host = "[" & host & "]"
		s = s & host
		port = hv_Str(Request.ServerVariables("SERVER_PORT"))
		If port <> "80" And port <> "443" And port <> "" Then s = s & ":" & port
	End If
	p = hv_Str(Request.ServerVariables("URL"))
	hv_SiteUrl = s & Left(p, InStrRev(p, "/")) & page
End Function

' The link of a message: the page with the user's name and the token (the token belongs to the
' record it was made for: with another name the link opens nothing).
Function hv_LinkUrl(page, n, t)
	hv_LinkUrl = hv_SiteUrl(page) & "?u=" & Server.URLEncode(n) & "&t=" & t
End Function
{{#account.useTable}}
' The reference of the one record of the user table with the login name whatever its letter
' case ("" when none, or when several differ only in case).
Function hv_UserRef(n)
	Dim row
	row = hv_FindUser(n)
	If IsEmpty(row) Then hv_UserRef = "" Else hv_UserRef = row(0)
End Function

' The e-mail address the user table holds for an account ("" when none).
Function hv_UserEmail(a)
	Dim conn, cmd, rs
	hv_UserEmail = ""
	Set conn = hv_OpenConnection()
	Set cmd = hv_Command(conn, {{account.emailSelectVbs}})
	If hv_UserKeyParams(cmd, a) Then
		Set rs = cmd.Execute()
		If Not rs.EOF Then hv_UserEmail = hv_Str(rs.Fields(0).Value)
		rs.Close
	End If
	conn.Close
End Function

' True when the user table holds the account's record.
Function hv_UserExists(a)
	hv_UserExists = Not IsEmpty(hv_UserByRef(a))
End Function

' True when the password is the one the user table holds for the account.
Function hv_PasswordMatches(a, p)
	Dim row, stored
	hv_PasswordMatches = False
	row = hv_UserByRef(a)
	If IsEmpty(row) Then Exit Function
	stored = row(2)
{{#account.hashed}}	hv_PasswordMatches = stored <> "" And hv_SamePassword(hv_Md5(p), LCase(stored), True)
{{/account.hashed}}{{^account.hashed}}	hv_PasswordMatches = stored <> "" And hv_SamePassword(p, stored, {{security.caseSensitiveVbs}})
{{/account.hashed}}End Function

' Stores a new password of the account; false when the user table has no such record.
Function hv_SetPassword(a, p)
	Dim conn, cmd, written
	written = 0
	Set conn = hv_OpenConnection()
	Set cmd = hv_Command(conn, {{account.passwordUpdateVbs}})
	hv_AddParam cmd, 202, hv_StoredPassword(p)
	If hv_UserKeyParams(cmd, a) Then cmd.Execute written
	conn.Close
	hv_SetPassword = (written > 0)
	If written > 0 Then hv_SetUserState a, "ResetToken", ""
{{#account.expiry}}	If written > 0 Then
		hv_SetUserState a, "PasswordChangedTime", hv_Seconds()
		hv_SetUserState a, "PasswordExpired", ""
	End If
{{/account.expiry}}End Function
{{/account.useTable}}{{#account.activation}}
' True unless the user table holds the account's record with the activated field off.
Function hv_IsActivated(a)
	Dim conn, cmd, rs, v
	hv_IsActivated = True
	Set conn = hv_OpenConnection()
	Set cmd = hv_Command(conn, {{account.activation.selectVbs}})
	If hv_UserKeyParams(cmd, a) Then
		Set rs = cmd.Execute()
		If Not rs.EOF Then
			v = LCase(Trim(hv_Str(rs.Fields(0).Value)))
			hv_IsActivated = (v = "true" Or v = "yes" Or (IsNumeric(v) And v <> "" And v <> "0"))
		End If
		rs.Close
	End If
	conn.Close
End Function

' Activates the account's record.
Sub hv_Activate(a)
	Dim conn, cmd
	Set conn = hv_OpenConnection()
	Set cmd = hv_Command(conn, {{account.activation.updateVbs}})
	hv_AddParam cmd, {{account.activation.paramType}}, "1"
	If hv_UserKeyParams(cmd, a) Then cmd.Execute
	conn.Close
End Sub
{{/account.activation}}{{#account.captcha}}
' A question the visitor answers to show that a person fills the form; the answer is kept in
' the session and taken once.
Function hv_CaptchaHtml()
	Dim a, b
	Randomize
	a = Int(Rnd() * 9) + 1
	b = Int(Rnd() * 9) + 1
	Session("hv_Captcha") = CStr(a + b)
	hv_CaptchaHtml = "<p><label for=""hv_captcha"">What is " & a & " + " & b & "?</label>" & vbCrLf & _
		"<input type=""text"" id=""hv_captcha"" name=""hv_captcha"" inputmode=""numeric"" autocomplete=""off"" required></p>"
End Function

Function hv_CaptchaPassed()
	Dim expected
	expected = hv_Str(Session("hv_Captcha"))
	Session("hv_Captcha") = ""
	hv_CaptchaPassed = (expected <> "" And Trim(hv_Str(Request.Form("hv_captcha"))) = expected)
End Function
{{/account.captcha}}{{#account.retry}}
' Failed logins are counted per account and client address ("address,count,seconds" entries
' joined by ";"), so that wrong passwords from one place lock the account there only; a name
' that is no account is never counted and leaves nothing behind.
Function hv_LoginRetryEntry(n, ByRef others)
	Dim entry, parts, addr
	addr = hv_Str(Request.ServerVariables("REMOTE_ADDR"))
	hv_LoginRetryEntry = Empty
	others = ""
	For Each entry In Split(hv_UserState(n, "LoginRetry"), ";")
		parts = Split(entry, ",")
		If UBound(parts) = 2 Then
			If IsNumeric(parts(1)) And IsNumeric(parts(2)) Then
				If parts(0) = addr Then
					hv_LoginRetryEntry = parts
				ElseIf hv_Seconds() - CDbl(parts(2)) <= {{account.retry.minutes}} * 60 Then
					others = others & entry & ";"
				End If
			End If
		End If
	Next
End Function

' True while the account is locked for this client: {{account.retry.max}} failed attempts from its address, the last one less than {{account.retry.minutes}} minutes ago.
Function hv_LoginLocked(n)
	Dim e, others
	hv_LoginLocked = False
	e = hv_LoginRetryEntry(n, others)
	If IsEmpty(e) Then Exit Function
	If hv_Seconds() - CDbl(e(2)) > {{account.retry.minutes}} * 60 Then Exit Function
	hv_LoginLocked = (CLng(e(1)) >= {{account.retry.max}})
End Function

' Counts a failed attempt from this client on the account a ("" for a name that is no account:
' nothing is kept); one after the window starts the count again.
Sub hv_LoginFailed(n)
	Dim e, others, count
	If n = "" Then Exit Sub
	e = hv_LoginRetryEntry(n, others)
	count = 0
	If Not IsEmpty(e) Then
		If hv_Seconds() - CDbl(e(2)) <= {{account.retry.minutes}} * 60 Then count = CLng(e(1))
	End If
	' (the entries of the last addresses only: the state stays small under any attack)
	If UBound(Split(others, ";")) >= 50 Then others = Mid(others, InStr(others, ";") + 1)
	hv_SetUserState n, "LoginRetry", others & hv_Str(Request.ServerVariables("REMOTE_ADDR")) & "," & (count + 1) & "," & hv_Seconds()
End Sub

' Clears the failed attempts of this client after a login.
Sub hv_LoginSucceeded(n)
	Dim e, others
	e = hv_LoginRetryEntry(n, others)
	If Not IsEmpty(e) Then hv_SetUserState n, "LoginRetry", others
End Sub
{{/account.retry}}{{#account.session}}
' The user's open sessions ("token:seconds" joined by "|"), without those idle for more than {{account.session.minutes}} minutes.
Function hv_OpenSessions(n)
	Dim entry, parts, s
	s = ""
	For Each entry In Split(hv_UserState(n, "LoginSessions"), "|")
		parts = Split(entry, ":")
		If UBound(parts) = 1 Then
			If IsNumeric(parts(1)) Then
				If hv_Seconds() - CDbl(parts(1)) <= {{account.session.minutes}} * 60 Then s = s & "|" & entry
			End If
		End If
	Next
	hv_OpenSessions = Mid(s, 2)
End Function

' Opens a session of the user; false while the user has {{account.session.count}} open sessions already.
Function hv_OpenSession(n)
	Dim s, t
	hv_OpenSession = False
	s = hv_OpenSessions(n)
	If s <> "" Then
		If UBound(Split(s, "|")) + 1 >= {{account.session.count}} Then Exit Function
		s = s & "|"
	End If
	t = hv_NewToken()
	hv_SetUserState n, "LoginSessions", s & hv_KeptToken(t) & ":" & hv_Seconds()
	Session("hv_SessionToken") = t
	Session("hv_SessionSeen") = hv_Seconds()
	hv_OpenSession = True
End Function

' The open sessions of the user without the signed-in one, each followed by "|"; found tells
' whether the signed-in one was open.
Function hv_OtherSessions(n, ByRef found)
	Dim kept, entry
	kept = hv_KeptToken(hv_Str(Session("hv_SessionToken")))
	found = False
	hv_OtherSessions = ""
	For Each entry In Split(hv_OpenSessions(n), "|")
		If hv_FirstPart(entry, ":") = kept Then found = True Else hv_OtherSessions = hv_OtherSessions & entry & "|"
	Next
End Function

' True while the signed-in user's session is open (not reset, signed out or idle too long); its
' time is renewed at most once a minute.
Function hv_SessionOpen()
	Dim n, rest, found
	hv_SessionOpen = False
	n = hv_Str(Session("hv_UserKey"))
	If n = "" Or hv_Str(Session("hv_SessionToken")) = "" Then Exit Function
	rest = hv_OtherSessions(n, found)
	If Not found Then Exit Function
	hv_SessionOpen = True
	If IsNumeric(Session("hv_SessionSeen")) Then
		If hv_Seconds() - CDbl(Session("hv_SessionSeen")) < 60 Then Exit Function
	End If
	hv_SetUserState n, "LoginSessions", rest & hv_KeptToken(hv_Str(Session("hv_SessionToken"))) & ":" & hv_Seconds()
	Session("hv_SessionSeen") = hv_Seconds()
End Function

' Closes the signed-in user's session.
Sub hv_CloseSession()
	Dim n, rest, found
	n = hv_Str(Session("hv_UserKey"))
	If n = "" Or hv_Str(Session("hv_SessionToken")) = "" Then Exit Sub
	rest = hv_OtherSessions(n, found)
	If found Then hv_SetUserState n, "LoginSessions", Left(rest, Len(rest) - Sign(Len(rest)))
End Sub
{{/account.session}}{{#account.expiry}}
' True when the user's password is older than {{account.expiry.days}} days or has been set expired; the first
' login of a user without a recorded change starts the count.
Function hv_PasswordExpired(n)
	Dim changed
	hv_PasswordExpired = (hv_UserState(n, "PasswordExpired") = "1")
	If hv_PasswordExpired Or Left(n, 2) <> "u:" Then Exit Function
	changed = hv_UserState(n, "PasswordChangedTime")
	If changed = "" Or Not IsNumeric(changed) Then
		hv_SetUserState n, "PasswordChangedTime", hv_Seconds()
	Else
		hv_PasswordExpired = (hv_Seconds() - CDbl(changed) > {{account.expiry.days}} * 86400)
	End If
End Function
{{/account.expiry}}
' The reference of the account a login name names: the hard-coded administrator's "h:"{{#account.useTable}}, else
' that of the one record of the user table with the name whatever its letter case{{/account.useTable}}; "" for none.
Function hv_AccountRef(n)
	hv_AccountRef = ""
	If Trim(hv_Str(n)) = "" Then Exit Function
{{#account.hardCode}}	If StrComp(n, {{security.adminUserVbs}}, vbTextCompare) = 0 Then
		hv_AccountRef = "h:"
		Exit Function
	End If
{{/account.hardCode}}{{#account.useTable}}	hv_AccountRef = hv_UserRef(n)
{{/account.useTable}}End Function

' The login with the site's checks; "" when the user is signed in, else the message to show.
Function hv_CheckedLogin(n, p)
	Dim a
	hv_CheckedLogin = ""
{{#account.loginCaptcha}}	If Not hv_CaptchaPassed() Then
		hv_CheckedLogin = "The answer to the question is not correct."
		Exit Function
	End If
{{/account.loginCaptcha}}{{#account.retry}}	a = hv_AccountRef(n)
	If a <> "" And hv_LoginLocked(a) Then
		hv_CheckedLogin = "Too many failed attempts. Please try again later."
		Exit Function
	End If
{{/account.retry}}	If Not hv_Login(n, p) Then
{{#account.retry}}		hv_LoginFailed a
{{/account.retry}}		hv_CheckedLogin = "Incorrect user name or password."
		Exit Function
	End If
	' (the account the login found)
	a = hv_Str(Session("hv_UserKey"))
{{#account.retry}}	hv_LoginSucceeded a
{{/account.retry}}{{#account.activation}}	If Not hv_IsActivated(a) Then
		Session.Contents.RemoveAll
		hv_CheckedLogin = "This account has not been activated yet."
	End If
{{/account.activation}}{{#account.session}}	If hv_CheckedLogin = "" Then
		If Not hv_OpenSession(a) Then
			Session.Contents.RemoveAll
			hv_CheckedLogin = "This account is signed in elsewhere. Please sign out there or try again later."
		End If
	End If
{{/account.session}}{{#account.expiry}}	If hv_CheckedLogin = "" Then
		Session("hv_PasswordExpired") = hv_PasswordExpired(a)
	End If
{{/account.expiry}}End Function
%>
