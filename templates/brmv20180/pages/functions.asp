<%
' Common functions of the site.
{{pageSetupVbs}}{{languagesVbs}}
' No page of the site is shown inside another site's frame, and every answer is read as the type
' it names.
Response.AddHeader "X-Frame-Options", "DENY"
Response.AddHeader "Content-Security-Policy", "frame-ancestors 'none'"
Response.AddHeader "X-Content-Type-Options", "nosniff"
' A page opened in the list's dialog ("modal=1"): it writes its content only, and its forms post
' back into the dialog.
Dim hv_Modal: hv_Modal = (Request.QueryString("modal") = "1")
' The physical folder of the application root, ending with "\".
Function hv_AppRoot()
	hv_AppRoot = {{appRootExpr}}
	If Right(hv_AppRoot, 1) <> "\" Then hv_AppRoot = hv_AppRoot & "\"
End Function

' The physical path of a path relative to the site's folder.
Function hv_ServerMapPath(p)
	hv_ServerMapPath = Server.MapPath(hv_PageToDest & p)
End Function

' The physical folder of an upload folder: upload folders are relative to the application root
' (where the workbench creates them and a clear of the site keeps them), whatever the folder of
' the pages.
Function hv_UploadFolderPath(folder)
	Dim p
	p = Replace(hv_Str(folder), "/", "\")
	If Right(p, 1) = "\" Then p = Left(p, Len(p) - 1)
	hv_UploadFolderPath = hv_AppRoot() & p
End Function

' The address of the application root from the page, ending with "/" ("" when the pages are in
' the root).
Function hv_RootUrl()
	hv_RootUrl = hv_PageToDest & {{rootUrlVbs}}
End Function

' A value as text; Null and Empty give "".
Function hv_Str(v)
	If IsNull(v) Or IsEmpty(v) Then
		hv_Str = ""
	Else
		hv_Str = CStr(v)
	End If
End Function

' A value as HTML text (also for double-quoted attributes).
Function hv_Html(v)
	hv_Html = Server.HTMLEncode(hv_Str(v))
End Function

'#group format
'" checked" for a true value.
Function hv_Checked(v)
	hv_Checked = ""
	If hv_Str(v) <> "" Then
		If CBool(v) Then hv_Checked = " checked"
	End If
End Function

'#group core
' A whole number of at least 1 from a request value, else the default.
Function hv_PositiveInt(v, d)
	hv_PositiveInt = d
	If IsNumeric(v) And hv_Str(v) <> "" Then
		If CDbl(v) >= 1 And CDbl(v) < 2147483647 Then hv_PositiveInt = CLng(Fix(CDbl(v)))
	End If
End Function

' Conditions joined by AND; an empty part adds nothing.
Function hv_AndWhere(w, c)
	If hv_Str(c) = "" Then
		hv_AndWhere = w
	ElseIf hv_Str(w) = "" Then
		hv_AndWhere = c
	Else
		hv_AndWhere = w & " AND " & c
	End If
End Function

' A value as a text literal of the site's SQL, for the developer's own SQL (a lookup filter
' made of a request value): in quotes, its quotes doubled{{#backslashEscapes}}, and its backslashes (escapes
' in this database's literals){{/backslashEscapes}}.
Function hv_SqlText(v)
{{#backslashEscapes}}	hv_SqlText = "'" & Replace(Replace(Replace(hv_Str(v), Chr(0), ""), "\", "\\"), "'", "''") & "'"
{{/backslashEscapes}}{{^backslashEscapes}}	hv_SqlText = "'" & Replace(Replace(hv_Str(v), Chr(0), ""), "'", "''") & "'"
{{/backslashEscapes}}End Function

'#group search
' A text condition that ignores case on the site's database: "col LIKE ?".
' A searched or sorted column as the statement takes it: the label of a lookup into a table with
' an owner field gets its owner condition in the place it keeps for it, the condition's values
' added to the command where the column stands.
Function hv_SearchColumn(cmd, col)
{{#owner}}	If InStr(col, "{hv_owner:") > 0 Then
		hv_SearchColumn = hv_OwnerFill(cmd, col)
		Exit Function
	End If
{{/owner}}	hv_SearchColumn = col
End Function

Function hv_Like(col)
{{#caseBlindText}}	' (as text: a column of another type, such as a text-search vector, has no LOWER)
	hv_Like = "LOWER(CAST(" & col & " AS TEXT)) LIKE LOWER(?)"
{{/caseBlindText}}{{#caseBlindLower}}	hv_Like = "LOWER(" & col & ") LIKE LOWER(?)"
{{/caseBlindLower}}{{^caseBlindLower}}{{^caseBlindText}}	hv_Like = col & " LIKE ?"
{{/caseBlindText}}{{/caseBlindLower}}{{^likeBrackets}}	hv_Like = hv_Like & " ESCAPE '!'"
{{/likeBrackets}}End Function

' A text that a LIKE pattern holds as it stands: its wildcards ("%", "_", and SQL Server's "[")
' escaped, with "!" as the escape character (in brackets where the database has no ESCAPE).
Function hv_LikeText(v)
{{#likeBrackets}}	hv_LikeText = Replace(Replace(Replace(hv_Str(v), "[", "[[]"), "%", "[%]"), "_", "[_]")
{{/likeBrackets}}{{^likeBrackets}}	hv_LikeText = Replace(Replace(Replace(hv_Str(v), "!", "!!"), "%", "!%"), "_", "!_")
{{#likeBracketClass}}	hv_LikeText = Replace(hv_LikeText, "[", "![")
{{/likeBracketClass}}{{/likeBrackets}}End Function

'#group list
' The list's SQL (ORDER BY included) reading count records from record first, where the
' database can say so: kind "limit" (LIMIT/OFFSET), "fetch" or "offset" (OFFSET ... FETCH of
' SQL Server and Oracle), "top" (the first records up to the page's last), else every record
' (the page skips to its first).
Function hv_PageSql(sql, kind, first, count)
	hv_PageSql = sql
	' (an OFFSET also where every record is read: the statement may stand in a derived table)
	If kind = "fetch" Or kind = "offset" Then
		' (SQL Server's OFFSET needs an ORDER BY; Oracle's does not)
		If kind = "fetch" And InStr(1, sql, " ORDER BY ", vbTextCompare) = 0 Then hv_PageSql = sql & " ORDER BY (SELECT NULL)"
		hv_PageSql = hv_PageSql & " OFFSET " & CLng(first - 1) & " ROWS"
		If count < 2147483647 Then hv_PageSql = hv_PageSql & " FETCH NEXT " & CLng(count) & " ROWS ONLY"
		Exit Function
	End If
	If count >= 2147483647 Then Exit Function
	Select Case kind
	Case "limit"
		hv_PageSql = sql & " LIMIT " & CLng(count) & " OFFSET " & CLng(first - 1)
	Case "top"
		If CDbl(first) + count - 1 < 2147483647 And UCase(Left(sql, 7)) = "SELECT " Then hv_PageSql = "SELECT TOP " & CLng(first + count - 1) & " " & Mid(sql, 8)
	End Select
End Function

' The record the list's first row is among what its SQL read: 1 where the SQL starts at the
' page, else the page's first.
Function hv_PageSkip(kind, first)
	If kind = "limit" Or kind = "fetch" Or kind = "offset" Then hv_PageSkip = 1 Else hv_PageSkip = first
End Function

' The query string entries of the named request values that are not empty, each after "&".
Function hv_KeepQuery(names)
	Dim n, s
	s = ""
	For Each n In Split(names, ",")
		If n <> "" Then
			If Request.QueryString(n) <> "" Then s = s & "&" & n & "=" & Server.URLEncode(Request.QueryString(n))
		End If
	Next
	hv_KeepQuery = s
End Function

'#group core
' Appends a parameter of the field's ADO type; an empty value is Null. Values are always
' passed as parameters, never joined into the SQL text.
Sub hv_AddParam(cmd, adoType, ByVal v)
	Dim t, size
	' Bytes go as they are (a file kept in the database), never through a text.
	If adoType = 128 Or adoType = 204 Or adoType = 205 Then
		size = 0
		If Not (IsNull(v) Or IsEmpty(v)) Then size = LenB(v)
		If size = 0 Then
			v = Null
			size = 1
		End If
		cmd.Parameters.Append cmd.CreateParameter("p" & cmd.Parameters.Count, 205, 1, size, v)
		Exit Sub
	End If
	' A request value comes as its collection: its text is the value.
	If IsObject(v) Then v = hv_Str(v)
	If IsNull(v) Or IsEmpty(v) Then
		v = Null
	ElseIf hv_Str(v) = "" Then
		v = Null
	End If
	size = 0
	Select Case adoType
	Case 2, 3, 16, 17, 18
		t = 3
		' A value outside the type's range matches nothing and raises no error (the form pages
		' refuse it with their message before).
		If Not IsNull(v) Then
			If hv_InRange(v, adoType) Then v = CLng(v) Else v = Null
		End If
	Case 19, 20, 21
		t = 5
		If Not IsNull(v) Then
			If hv_InRange(v, adoType) Then v = CDbl(v) Else v = Null
		End If
	Case 4, 5
		t = 5
		If Not IsNull(v) Then
			If hv_InRange(v, adoType) Then v = CDbl(v) Else v = Null
		End If
	Case 6, 14, 131, 139
		' Exact numbers go as their digits, with their precision and scale: never through a
		' double, which would lose the last places of a large amount.
		t = 131
		If Not IsNull(v) Then
			If hv_InRange(v, adoType) Then v = hv_DecimalText(v) Else v = Null
		End If
	Case 11
		t = 11
		If Not IsNull(v) Then v = (v = "1" Or LCase(v) = "true" Or LCase(v) = "on" Or v = "-1")
	Case 7, 133, 134, 135
		t = 7
		If Not IsNull(v) Then
{{#localeDates}}			v = hv_ParseDate(v)
{{/localeDates}}{{^localeDates}}			v = Replace(hv_Str(v), "T", " ")
			If IsDate(v) Then v = CDate(v) Else v = Null
{{/localeDates}}		End If
	Case Else
		t = 202
		size = Len(hv_Str(v))
		If size < 1 Then size = 1
	End Select
	Dim p
	Set p = cmd.CreateParameter("p" & cmd.Parameters.Count, t, 1, size, v)
	If t = 131 Then
		p.Precision = hv_DecimalDigits(v, True)
		p.NumericScale = hv_DecimalDigits(v, False)
	End If
	cmd.Parameters.Append p
End Sub

' A number's plain digits: sign, whole part and fraction with the locale's separator, no
' grouping and no exponent (what the provider reads back exactly).
Function hv_DecimalText(ByVal v)
	Dim sep, t, i, c, out, seen
	sep = Mid(CStr(0.5), 2, 1)
	If VarType(v) = vbString Then
		t = Trim(v)
		' The typed text as written: "." and the locale's separator are both taken.
		If sep <> "." Then
			If InStr(t, sep) = 0 Then t = Replace(t, ".", sep)
		End If
	Else
		t = CStr(v)
	End If
	If InStr(1, t, "E", vbTextCompare) > 0 Then t = CStr(CDbl(t))
	out = "": seen = False
	For i = 1 To Len(t)
		c = Mid(t, i, 1)
		If c >= "0" And c <= "9" Then
			out = out & c
		ElseIf (c = "-" Or c = "+") And out = "" Then
			If c = "-" Then out = "-"
		ElseIf c = sep And Not seen Then
			out = out & sep
			seen = True
		End If
	Next
	If out = "" Or out = "-" Then out = "0"
	hv_DecimalText = out
End Function

' The precision (all digits) or the scale (digits after the separator) of a number's text.
Function hv_DecimalDigits(t, precision)
	Dim sep, at, whole, fraction
	sep = Mid(CStr(0.5), 2, 1)
	t = Replace(hv_Str(t), "-", "")
	at = InStr(t, sep)
	If at > 0 Then
		whole = Left(t, at - 1): fraction = Mid(t, at + 1)
	Else
		whole = t: fraction = ""
	End If
	Do While Len(whole) > 1 And Left(whole, 1) = "0"
		whole = Mid(whole, 2)
	Loop
	If precision Then
		hv_DecimalDigits = Len(whole) + Len(fraction)
		If hv_DecimalDigits < 1 Then hv_DecimalDigits = 1
	Else
		hv_DecimalDigits = Len(fraction)
	End If
End Function

' True when a value is a number that the column type can hold: whole numbers for the integer
' types, within each type's range (bounds written as doubles, so that no comparison overflows).
' Any text that is no number, also an empty one, is out of range.
Function hv_InRange(ByVal v, adoType)
	Dim d, lo, hi, whole
	hv_InRange = False
	If IsObject(v) Then v = hv_Str(v)
	If IsNull(v) Or IsEmpty(v) Then Exit Function
	If VarType(v) = vbString Then
		v = Trim(v)
		If Not hv_IsNumberText(v) Then Exit Function
	ElseIf Not IsNumeric(v) Then
		Exit Function
	End If
	On Error Resume Next
	d = CDbl(v)
	If Err.Number <> 0 Then
		On Error GoTo 0
		Exit Function
	End If
	On Error GoTo 0
	whole = True
	Select Case adoType
	Case 16: lo = -128: hi = 127
	Case 17: lo = 0: hi = 255
	Case 2: lo = -32768: hi = 32767
	Case 18: lo = 0: hi = 65535
	Case 3: lo = -2147483648: hi = 2147483647
	Case 19: lo = 0: hi = 4294967295
	Case 20: lo = -9.22337203685477E+18: hi = 9.22337203685477E+18
	Case 21: lo = 0: hi = 1.84467440737095E+19
	Case 6: lo = -922337203685477: hi = 922337203685477: whole = False
	Case 4: lo = -3.402823E+38: hi = 3.402823E+38: whole = False
	Case Else: lo = d: hi = d: whole = False
	End Select
	If d < lo Or d > hi Then Exit Function
	If whole And d <> Fix(d) Then Exit Function
	hv_InRange = True
End Function

'#group request
' A request value: the posted one when the form holds it, else the query string's.
Function hv_Request(name)
	If Request.ServerVariables("REQUEST_METHOD") = "POST" Then
		hv_Request = hv_Form(name)
	Else
		hv_Request = Request.QueryString(name)
	End If
End Function

'#group core
' The query string value, or the default when the request has none.
Function hv_QueryOr(name, d)
	If Request.QueryString(name).Count > 0 Then
		hv_QueryOr = Request.QueryString(name)
	Else
		hv_QueryOr = hv_Str(d)
	End If
End Function

Function hv_Max(a, b)
	If a > b Then hv_Max = a Else hv_Max = b
End Function

'#group request
' A form with a file upload ("multipart/form-data") is read once, here: its text entries
' (repeated values separated by NUL) and its files (name, start and length in the request).
Dim hv_mpRead, hv_mpText, hv_mpFiles, hv_mpStream
hv_mpRead = False

Function hv_IsMultipart()
	hv_IsMultipart = InStr(1, Request.ServerVariables("CONTENT_TYPE"), "multipart/form-data", 1) > 0
End Function

' The text of a range of a binary stream in a character set.
Function hv_StreamText(src, start, length, charset)
	Dim t
	hv_StreamText = ""
	If length <= 0 Then Exit Function
	Set t = Server.CreateObject("ADODB.Stream")
	t.Type = 1
	t.Open
	src.Position = start
	src.CopyTo t, length
	t.Position = 0
	t.Type = 2
	t.Charset = charset
	hv_StreamText = t.ReadText
	t.Close
End Function

' A parameter of a part's headers (name="...", filename="...").
Function hv_HeaderParam(header, key)
	Dim re, m
	Set re = New RegExp
	re.Pattern = "(^|;|\s)" & key & "=""([^""]*)"""
	re.IgnoreCase = True
	hv_HeaderParam = ""
	Set m = re.Execute(header)
	If m.Count > 0 Then hv_HeaderParam = m(0).SubMatches(1)
End Function

' The file name of a part's headers (filename="..."), its bytes read in the page's character set
' (the headers begin at byte `at` of the request, counted from 0).
Function hv_PartFileName(header, at)
	Dim re, m, v
	hv_PartFileName = ""
	Set re = New RegExp
	re.Pattern = "(^|;|\s)filename=""([^""]*)"""
	re.IgnoreCase = True
	Set m = re.Execute(header)
	If m.Count = 0 Then Exit Function
	v = m(0).SubMatches(1)
	If v <> "" Then hv_PartFileName = hv_StreamText(hv_mpStream, at + m(0).FirstIndex + Len(m(0).Value) - Len(v) - 1, Len(v), "{{charsetHtml}}")
End Function

Sub hv_ReadMultipart()
	Dim ct, boundary, data, pos, nextPos, headerEnd, header, name, bStart, bLen, v
	If hv_mpRead Then Exit Sub
	hv_mpRead = True
	Set hv_mpText = Server.CreateObject("Scripting.Dictionary")
	Set hv_mpFiles = Server.CreateObject("Scripting.Dictionary")
	ct = Request.ServerVariables("CONTENT_TYPE")
	pos = InStr(1, ct, "boundary=", 1)
	If pos = 0 Or Request.TotalBytes = 0 Then Exit Sub
	boundary = "--" & Replace(Mid(ct, pos + 9), """", "")
	Set hv_mpStream = Server.CreateObject("ADODB.Stream")
	hv_mpStream.Type = 1
	hv_mpStream.Open
	hv_mpStream.Write Request.BinaryRead(Request.TotalBytes)
	' One character per byte, so that text positions are byte positions.
	data = hv_StreamText(hv_mpStream, 0, hv_mpStream.Size, "iso-8859-1")
	pos = InStr(1, data, boundary, vbBinaryCompare)
	Do While pos > 0
		pos = pos + Len(boundary)
		If Mid(data, pos, 2) = "--" Then Exit Do
		pos = pos + 2
		headerEnd = InStr(pos, data, vbCrLf & vbCrLf, vbBinaryCompare)
		If headerEnd = 0 Then Exit Do
		header = Mid(data, pos, headerEnd - pos)
		bStart = headerEnd + 4
		nextPos = InStr(bStart, data, vbCrLf & boundary, vbBinaryCompare)
		If nextPos = 0 Then Exit Do
		bLen = nextPos - bStart
		name = hv_HeaderParam(header, "name")
		If InStr(1, header, "filename=", 1) > 0 Then
			If hv_mpFiles.Exists(name) Then hv_KeepMoreFile name, Array(hv_PartFileName(header, pos - 1), bStart - 1, bLen)
			If Not hv_mpFiles.Exists(name) Then hv_mpFiles.Add name, Array(hv_PartFileName(header, pos - 1), bStart - 1, bLen)
		Else
			v = hv_StreamText(hv_mpStream, bStart - 1, bLen, "{{charsetHtml}}")
			If hv_mpText.Exists(name) Then hv_mpText(name) = hv_mpText(name) & vbNullChar & v Else hv_mpText.Add name, v
		End If
		pos = nextPos + 2
	Loop
End Sub

' The text before the first delimiter.
Function hv_FirstPart(s, delimiter)
	Dim parts
	parts = Split(s, delimiter)
	hv_FirstPart = ""
	If UBound(parts) >= 0 Then hv_FirstPart = parts(0)
End Function

' A posted value (the first of a repeated one), from an ordinary form or one with a file upload.
Function hv_Form(name)
	hv_Form = ""
	If hv_IsMultipart() Then
		hv_ReadMultipart
		If hv_mpText.Exists(name) Then hv_Form = hv_FirstPart(hv_mpText(name), vbNullChar)
	Else
		hv_Form = Request.Form(name)
	End If
End Function

' The values of a posted entry that repeats (a multiple SELECT, check boxes), joined by ",".
Function hv_FormList(name)
	Dim i, s
	s = ""
	If hv_IsMultipart() Then
		hv_ReadMultipart
		If hv_mpText.Exists(name) Then s = Replace(hv_mpText(name), vbNullChar, ",")
	Else
		For i = 1 To Request.Form(name).Count
			If s <> "" Then s = s & ","
			s = s & Request.Form(name).Item(i)
		Next
	End If
	hv_FormList = s
End Function

' A single check box: "1" when ticked, "0" when not.
Function hv_FormBool(name)
	If hv_Form(name) = "1" Then hv_FormBool = "1" Else hv_FormBool = "0"
End Function

'#group upload
' The file uploaded in a form entry: Array(file name, start, length), or Empty (a file of no
' bytes is none).
Function hv_UploadOf(name)
	Dim f
	hv_UploadOf = Empty
	If Not hv_IsMultipart() Then Exit Function
	hv_ReadMultipart
	If hv_mpFiles.Exists(name) Then
		f = hv_mpFiles(name)
		If f(0) <> "" And f(2) > 0 Then hv_UploadOf = f
	End If
End Function

' The checks of an uploaded file: its type among the allowed ones (a comma list of extensions),
' its size at most the maximum (bytes; 0 for any).
Function hv_CheckUpload(errors, name, allowed, maxSize, caption)
	Dim f, ext, dot
	hv_CheckUpload = errors
	f = hv_UploadOf(name)
	If IsEmpty(f) Then Exit Function
	' The type is read from the name the file is saved under.
	ext = hv_FileExtension(hv_SafeFileName(f(0)))
	If allowed = "" Then allowed = hv_DefaultUploadTypes
	If hv_ScriptName(hv_SafeFileName(f(0))) Then
		hv_CheckUpload = hv_AddError(hv_CheckUpload, "File type is not allowed - " & caption)
	Else
		If Not hv_InList(LCase(Replace(Replace(allowed, " ", ""), ".", "")), ext) Then hv_CheckUpload = hv_AddError(hv_CheckUpload, "File type is not allowed - " & caption)
	End If
	If maxSize > 0 And f(2) > maxSize Then hv_CheckUpload = hv_AddError(hv_CheckUpload, "File is too large - " & caption)
	If hv_CharCount(Mid(f(0), InStrRev(Replace(f(0), "\", "/"), "/") + 1)) > hv_MaxFileName Then hv_CheckUpload = hv_AddError(hv_CheckUpload, "File name is too long (at most " & hv_MaxFileName & " characters) - " & caption)
End Function

' The longest name an upload is saved under: what a server's folder takes.
Const hv_MaxFileName = 200

' The characters of a text (a character beyond the Basic Multilingual Plane, two UTF-16 units,
' counts once).
Function hv_CharCount(s)
	Dim re
	Set re = New RegExp
	re.Global = True
	re.Pattern = "[\uD800-\uDBFF][\uDC00-\uDFFF]"
	hv_CharCount = Len(s) - re.Execute(s).Count
End Function

' The types that the web server runs or treats as its own: never taken as an upload, whatever
' the allowed types say.
Const hv_ScriptTypes = "asp,asa,aspx,ashx,asmx,axd,cer,cdx,config,shtml,shtm,stm,php,exe,dll,bat,cmd,com,vbs,vbe,wsf,htr,ps1"

' The types an upload takes where no allowed types are set: pictures and office documents.
Const hv_DefaultUploadTypes = "{{uploadDefaultTypes}}"

' The extension of a file name, in lower case, "" when it has none.
Function hv_FileExtension(s)
	Dim dot
	dot = InStrRev(s, ".")
	If dot > 0 Then hv_FileExtension = LCase(Mid(s, dot + 1)) Else hv_FileExtension = ""
End Function

' True when any part of the name after a "." is a script or server type ("x.asp.png" too).
Function hv_ScriptName(s)
	Dim parts, i
	hv_ScriptName = False
	parts = Split(LCase(s), ".")
	For i = 1 To UBound(parts)
		If hv_InList(hv_ScriptTypes, parts(i)) Then hv_ScriptName = True
	Next
End Function

' A file name of the site's own: the uploaded name without its folders, letters (of any script,
' with their marks), digits, ".", "-" and "_" only, never starting or ending with "." (Windows
' drops a trailing one) and never a device name of Windows, and at most hv_MaxFileName
' characters (its type kept). The characters of the Latin-1 block that are no letters, the
' punctuation, symbols and invisible format characters (those that turn the direction of the
' text among them), the private-use ones and those beyond the Basic Multilingual Plane are no
' letters here.
Function hv_SafeFileName(ByVal s)
	Dim re, dot
	s = hv_Str(s)
	s = Mid(s, InStrRev(Replace(s, "\", "/"), "/") + 1)
	Set re = New RegExp
	re.Pattern = "[^A-Za-z0-9._\-\u00C0-\u00D6\u00D8-\u00F6\u00F8-\u05FF\u0606-\u061B\u061D-\u06DC\u06DE-\u070E\u0710-\u180A\u1810-\u1FFF\u2C00-\u2DFF\u2E80-\u2FEF\u3040-\uD7FF\uF900-\uFDFF\uFE70-\uFEFE\uFF21-\uFF3A\uFF41-\uFF5A\uFF66-\uFFDC]"
	re.Global = True
	s = re.Replace(s, "_")
	Do While Left(s, 1) = "."
		s = Mid(s, 2)
	Loop
	Do While Right(s, 1) = "."
		s = Left(s, Len(s) - 1)
	Loop
	If s = "" Then s = "file"
	re.Pattern = "^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\.|$)"
	re.IgnoreCase = True
	If re.Test(s) Then s = "_" & s
	If Len(s) > hv_MaxFileName Then
		dot = InStrRev(s, ".")
		If dot > 1 And Len(s) - dot < 16 Then s = Left(s, hv_MaxFileName - (Len(s) - dot + 1)) & Mid(s, dot) Else s = Left(s, hv_MaxFileName)
	End If
	hv_SafeFileName = s
End Function

' Saves an uploaded file into the upload folder (relative to the application root, created
' when missing) under a name of its own that no file there has, and returns that name; "" without
' an upload.
Function hv_SaveUpload(name, folder)
	Dim f, fso, base, path, n, out, dot, stem, ext
	hv_SaveUpload = ""
	f = hv_UploadOf(name)
	If IsEmpty(f) Then Exit Function
	folder = Replace(hv_Str(folder), "\", "/")
	If InStr(folder, "..") > 0 Or InStr(folder, ":") > 0 Or Left(folder, 1) = "/" Then Err.Raise vbObjectError + 513, "hv_SaveUpload", "The upload folder is not below the application root."
	If folder <> "" And Right(folder, 1) <> "/" Then folder = folder & "/"
	Set fso = Server.CreateObject("Scripting.FileSystemObject")
	path = hv_UploadFolderPath(folder)
	If Not fso.FolderExists(path) Then fso.CreateFolder path
	hv_GuardFolder fso, path, {{uploadRulesVbs}}
	base = hv_SafeFileName(f(0))
	If hv_ScriptName(base) Then Err.Raise vbObjectError + 514, "hv_SaveUpload", "The file type is not allowed."
	dot = InStrRev(base, ".")
	If dot > 1 Then
		stem = Left(base, dot - 1)
		ext = Mid(base, dot)
	Else
		stem = base
		ext = ""
	End If
	n = 0
	Do While fso.FileExists(fso.BuildPath(path, base))
		n = n + 1
		base = stem & "(" & n & ")" & ext
	Loop
	Set out = Server.CreateObject("ADODB.Stream")
	out.Type = 1
	out.Open
	hv_mpStream.Position = f(1)
	hv_mpStream.CopyTo out, f(2)
	out.SaveToFile fso.BuildPath(path, base), 1
	out.Close
	hv_SaveUpload = base
End Function

'#group core
Function hv_InList(list, v)
	hv_InList = InStr(1, "," & hv_Str(list) & ",", "," & hv_Str(v) & ",", vbBinaryCompare) > 0
End Function

'" selected" when the value is the current one.
Function hv_Selected(cur, v)
	If hv_Str(cur) = hv_Str(v) Then hv_Selected = " selected" Else hv_Selected = ""
End Function

' A key or text of a keyed file as it was written: "\\", "\n", "\r" and "\t" stand for a
' backslash, a line feed, a carriage return and a tab.
Function hv_FileText(s)
	Dim parts, i
	hv_FileText = s
	If InStr(1, s, "\", vbBinaryCompare) = 0 Then Exit Function
	parts = Split(s, "\\", -1, vbBinaryCompare)
	For i = 0 To UBound(parts)
		parts(i) = Replace(Replace(Replace(parts(i), "\n", vbLf, 1, -1, vbBinaryCompare), "\r", vbCr, 1, -1, vbBinaryCompare), "\t", vbTab, 1, -1, vbBinaryCompare)
	Next
	hv_FileText = Join(parts, "\")
End Function

' Reads a file of keyed lines (UTF-16; each line a key, a tab and its text) into the application,
' each text under prefix & its key, once and again when the file's date or size changes; the keys
' of the file read before that this one no longer holds go. False when there is no such file.
Function hv_ReadKeyedFile(path, prefix)
	Dim fso, file, stamp, stream, text, line, tab, key, kept
	hv_ReadKeyedFile = False
	Set fso = Server.CreateObject("Scripting.FileSystemObject")
	If Not fso.FileExists(path) Then Exit Function
	hv_ReadKeyedFile = True
	Set file = fso.GetFile(path)
	stamp = CStr(file.DateLastModified) & "|" & CStr(file.Size)
	If hv_Str(Application("hv_FileStamp|" & path)) = stamp Then Exit Function
	Application.Lock
	If hv_Str(Application("hv_FileStamp|" & path)) <> stamp Then
		Set stream = fso.OpenTextFile(path, 1, False, -1)
		text = ""
		If Not stream.AtEndOfStream Then text = stream.ReadAll
		stream.Close
		' (the keys the file holds, letter case aside as in the application)
		Set kept = Server.CreateObject("Scripting.Dictionary")
		kept.CompareMode = vbTextCompare
		For Each line In Split(text, vbCrLf)
			tab = InStr(line, vbTab)
			If tab > 1 Then
				key = hv_FileText(Left(line, tab - 1))
				kept(key) = True
				Application(prefix & key) = Mid(line, tab + 1)
			End If
		Next
		' The keys of the file read before that this one does not hold go.
		For Each line In Split(hv_Str(Application("hv_FileText|" & path)), vbCrLf)
			tab = InStr(line, vbTab)
			If tab > 1 Then
				key = hv_FileText(Left(line, tab - 1))
				If Not kept.Exists(key) Then Application.Contents.Remove prefix & key
			End If
		Next
		' (kept to take its keys away when the file changes)
		Application("hv_FileText|" & path) = text
		Application("hv_FileStamp|" & path) = stamp
	End If
	Application.UnLock
End Function

' The site's menu for this visitor, from its file (hv_menu/menu.txt): read once and kept in the
' application (under the file's path, should two sites share one) until the file changes; the
' items closed to the anonymous visitor only after login, the item of the current page marked.
Function hv_Menu()
	Dim path, key, marks, parts, here, i, at, link, out
	hv_Menu = ""
	path = Server.MapPath(hv_PageToDest & "hv_menu/menu.txt")
	If Not hv_ReadKeyedFile(path, "hv_Menu|" & path & "|") Then Exit Function
	key = "open|"
{{#security}}	If Session("hv_Status") = "login" Then key = "all|"
{{/security}}	out = hv_Str(Application("hv_Menu|" & path & "|" & key & {{menuLanguageVbs}}))
	' The page's path below the site's folder.
	parts = Split(LCase(hv_Str(Request.ServerVariables("SCRIPT_NAME"))), "/")
	here = parts(UBound(parts))
	For i = 1 To Len(hv_PageToDest) \ 3
		If UBound(parts) - i >= 0 Then here = parts(UBound(parts) - i) & "/" & here
	Next
	marks = hv_Str(Application("hv_Menu|" & path & "|marks"))
	at = InStr(1, marks, "|" & here & ">", vbBinaryCompare)
	If at > 0 Then
		at = at + Len(here) + 2
		link = Mid(marks, at, InStr(at, marks, "|") - at)
		' (its item is the active one of the menu)
		out = Replace(out, """><a href=""<~>" & link & """>", " active""><a class=""hv-current"" href=""<~>" & link & """>", 1, 1, vbBinaryCompare)
	End If
	hv_Menu = Replace(out, "<~>", hv_PageToDest)
End Function

' An operator or kind of the request when it is one of the allowed ("|"-separated), else "".
Function hv_Operator(v, allowed)
	Dim a
	hv_Operator = ""
	For Each a In Split(allowed, "|")
		If hv_Str(v) = a Then hv_Operator = a
	Next
End Function

Function hv_Join(list, item, sep)
	If list = "" Then hv_Join = item Else hv_Join = list & sep & item
End Function

' The number a command's first column returns (a COUNT query).
Function hv_Count(cmd)
	Dim rs
	Set rs = hv_Records(cmd, Empty)
	hv_Count = 0
	If Not rs.EOF Then hv_Count = CLng(rs.Fields(0).Value)
	rs.Close
End Function

'#group write
' The key the database gave the record just inserted on the connection.
Function hv_LastId(conn, sql)
	Dim rs
	Set rs = conn.Execute(sql)
	hv_LastId = ""
	If Not rs.EOF Then hv_LastId = hv_Str(rs.Fields(0).Value)
	rs.Close
End Function

'#group search
' A date, time or timestamp (a column or a parameter's mark) as the database compares it: as a
' date on SQLite, which keeps dates as text in more than one form ("1996-07-04 00:00:00.000",
' "1996-07-04 00:00:00", "1996-07-04") and whose date functions read them all; as it stands
' elsewhere, and for every other type.
Function hv_DateSide(x, adoType)
	hv_DateSide = x
{{#sqliteDates}}	Select Case adoType
	Case 134: hv_DateSide = "time(" & x & ")"
	Case 7, 133, 135: hv_DateSide = "julianday(" & x & ")"
	End Select
{{/sqliteDates}}End Function

' A search condition on a column with one of the search operators; its values are added to the
' command as parameters. An unknown operator or an empty value gives no condition.
Function hv_Condition(cmd, col, op, adoType, v, v2)
	hv_Condition = ""
	Select Case op
	Case "IS NULL", "IS NOT NULL"
		If hv_Str(v) <> "" Then hv_Condition = hv_SearchColumn(cmd, col) & " " & op
		Exit Function
	End Select
	If hv_Str(v) = "" Then Exit Function
	Select Case op
	Case "=", "<>", "<", "<=", ">", ">="
		hv_Condition = hv_DateSide(hv_SearchColumn(cmd, col), adoType) & " " & op & " " & hv_DateSide("?", adoType)
		hv_AddParam cmd, adoType, v
	Case "LIKE"
		hv_Condition = hv_Like(hv_SearchColumn(cmd, col))
		hv_AddParam cmd, 202, "%" & hv_LikeText(v) & "%"
	Case "NOT LIKE"
		hv_Condition = "NOT " & hv_Like(hv_SearchColumn(cmd, col))
		hv_AddParam cmd, 202, "%" & hv_LikeText(v) & "%"
	Case "STARTS WITH"
		hv_Condition = hv_Like(hv_SearchColumn(cmd, col))
		hv_AddParam cmd, 202, hv_LikeText(v) & "%"
	Case "ENDS WITH"
		hv_Condition = hv_Like(hv_SearchColumn(cmd, col))
		hv_AddParam cmd, 202, "%" & hv_LikeText(v)
	Case "BETWEEN"
		If hv_Str(v2) = "" Then Exit Function
		hv_Condition = hv_DateSide(hv_SearchColumn(cmd, col), adoType) & " BETWEEN " & hv_DateSide("?", adoType) & " AND " & hv_DateSide("?", adoType)
		hv_AddParam cmd, adoType, v
		hv_AddParam cmd, adoType, v2
	End Select
End Function

' The where clause with the search of one field added: its first condition, and the second
' joined by AND or OR.
Function hv_FieldSearch(cmd, where, col, adoType, op1, v1, conj, op2, v2)
	Dim c1, c2
	c2 = ""
	If op1 = "BETWEEN" Then
		c1 = hv_Condition(cmd, col, op1, adoType, v1, v2)
	Else
		c1 = hv_Condition(cmd, col, op1, adoType, v1, "")
		If op2 <> "" Then c2 = hv_Condition(cmd, col, op2, adoType, v2, "")
	End If
	If c1 <> "" And c2 <> "" Then
		If UCase(hv_Str(conj)) = "OR" Then c1 = "(" & c1 & " OR " & c2 & ")" Else c1 = "(" & c1 & " AND " & c2 & ")"
	ElseIf c2 <> "" Then
		c1 = c2
	End If
	If c1 <> "" Then hv_FieldSearch = hv_AndWhere(where, c1) Else hv_FieldSearch = where
End Function

' The quick search over the columns: every word (kind "AND"), any word ("OR") or the exact
' phrase ("=") in a text column, or equal to a number or date column.
Function hv_QuickSearch(cmd, cols, types, text, kind)
	Dim words, w, i, part, cond, all
	hv_QuickSearch = ""
	text = Trim(hv_Str(text))
	If text = "" Then Exit Function
	If kind = "AND" Or kind = "OR" Then words = Split(text, " ") Else words = Array(text)
	all = ""
	For Each w In words
		If w <> "" Then
			part = ""
			For i = 0 To UBound(cols)
				cond = ""
				If types(i) = 202 Then
					cond = hv_Like(hv_SearchColumn(cmd, cols(i)))
					hv_AddParam cmd, 202, "%" & hv_LikeText(w) & "%"
				ElseIf types(i) = 7 Or types(i) = 133 Or types(i) = 134 Or types(i) = 135 Then
					If Not IsNull(hv_ParseDate(w)) Then
						cond = hv_DateSide(cols(i), types(i)) & " = " & hv_DateSide("?", types(i))
						hv_AddParam cmd, types(i), w
					End If
				ElseIf hv_InRange(w, types(i)) Then
					cond = cols(i) & " = ?"
					hv_AddParam cmd, types(i), w
				End If
				If cond <> "" Then part = hv_Join(part, cond, " OR ")
			Next
			If part = "" Then part = "1=0"
			If kind = "OR" Then all = hv_Join(all, "(" & part & ")", " OR ") Else all = hv_Join(all, "(" & part & ")", " AND ")
		End If
	Next
	If all <> "" Then hv_QuickSearch = "(" & all & ")"
End Function

' The words of the named searches of the request, for marking in the list (blank-separated).
Function hv_HighlightWords(names)
	Dim n, s
	s = ""
	For Each n In Split(names, ",")
		If Request.QueryString(n) <> "" Then s = hv_Join(s, Request.QueryString(n), " ")
	Next
	hv_HighlightWords = s
End Function

'#group list
' The records per page: a size of the selectable ones when the request names one, else the default.
Function hv_PageSize(v, d, sizes)
	hv_PageSize = d
	If hv_Str(v) = "" Then Exit Function
	If Not hv_InList(sizes, v) Then Exit Function
	If UCase(hv_Str(v)) = "ALL" Then hv_PageSize = 2147483647 Else hv_PageSize = hv_PositiveInt(v, d)
End Function

' The page size as the size list names it: "ALL" for every record.
Function hv_SizeText(size)
	If size = 2147483647 Then hv_SizeText = "ALL" Else hv_SizeText = CStr(size)
End Function

' A link of the numeric pager to page p (its first record).
Function hv_PagerLink(p, pageSize, keep, cls, label, mark)
	hv_PagerLink = "<li><a class=""hv-page " & cls & """ href=""?start=" & ((p - 1) * pageSize + 1) & keep & """ aria-label=""" & label & """>" & mark & "</a></li>"
End Function

' The numbered links of a pager: up to ten pages around the current one.
Function hv_NumericPager(start, pageSize, total, keep)
	Dim pages, current, first, last, p, s
	If pageSize < 1 Or total < 1 Then
		hv_NumericPager = ""
		Exit Function
	End If
	pages = Int((total + pageSize - 1) / pageSize)
	current = Int((start - 1) / pageSize) + 1
	first = current - 5
	If first < 1 Then first = 1
	last = first + 9
	If last > pages Then last = pages
	s = "<ul class=""pagination pagination-sm"">"
	' First and previous before the numbers, next and last after them, where there are such.
	If current > 1 Then s = s & hv_PagerLink(1, pageSize, keep, "hv-first", "First", "&laquo;") & hv_PagerLink(current - 1, pageSize, keep, "hv-previous", "Previous", "&lsaquo;")
	For p = first To last
		If p = current Then
			s = s & "<li class=""active""><span class=""hv-page hv-current"">" & p & "</span></li>"
		Else
			s = s & "<li><a class=""hv-page"" href=""?start=" & ((p - 1) * pageSize + 1) & keep & """>" & p & "</a></li>"
		End If
	Next
	If current < pages Then s = s & hv_PagerLink(current + 1, pageSize, keep, "hv-next", "Next", "&rsaquo;") & hv_PagerLink(pages, pageSize, keep, "hv-last", "Last", "&raquo;")
	hv_NumericPager = s & "</ul>"
End Function

'#group export
' A value as a spreadsheet cell's text (CSV and Excel): a text that a spreadsheet would take for
' a formula is kept as text by a leading "'": one starting with a tab or a carriage return, or
' whose first character after leading blanks, tabs and line breaks (which a sheet drops) is =,
' +, - or @, or the full-width = (U+FF1D); a number stays a number, negative ones too, also when
' the database hands it over as text.
Function hv_SheetText(v)
	Dim s, t, re
	s = hv_Str(v)
	hv_SheetText = s
	If VarType(v) <> vbString Or s = "" Then Exit Function
	If Left(s, 1) = vbTab Or Left(s, 1) = vbCr Then
		hv_SheetText = "'" & s
		Exit Function
	End If
	t = s
	Do While t <> ""
		If InStr(" " & vbTab & vbCr & vbLf, Left(t, 1)) = 0 Then Exit Do
		t = Mid(t, 2)
	Loop
	If t = "" Then Exit Function
	If InStr("=+-@" & ChrW(&HFF1D), Left(t, 1)) = 0 Then Exit Function
	Set re = New RegExp
	re.Pattern = "^[-+]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)([eE][-+]?[0-9]+)?$"
	If Not re.Test(t) Then hv_SheetText = "'" & s
End Function

' A value as an XML attribute's text: escaped as HTML, with its tabs and line breaks written as
' character references, which an XML reader would otherwise read as blanks.
Function hv_XmlAttr(v)
	hv_XmlAttr = Replace(Replace(Replace(hv_Html(v), vbTab, "&#9;"), vbCr, "&#13;"), vbLf, "&#10;")
End Function

' A value as an XML element's text: escaped as HTML, with its carriage returns written as
' character references, which an XML reader would otherwise read as line feeds.
Function hv_XmlText(v)
	hv_XmlText = Replace(hv_Html(v), vbCr, "&#13;")
End Function

' A value of a CSV line: quoted, inner quotes doubled, a formula kept as text (hv_SheetText).
Function hv_CsvValue(v)
	hv_CsvValue = """" & Replace(hv_SheetText(v), """", """""") & """"
End Function

' Writes up to count records of a list page as a download (csv, xml, html, excel or word) and
' ends the response. captions and columns name the list's fields and their record columns.
' The value an export writes of a column: its place in the record set, or Array(place, lookup,
' multiple) for a lookup's column, written as the list shows it, by its label.
Function hv_ExportValue(rs, c)
	If IsArray(c) Then hv_ExportValue = hv_LookupLabel(c(1), rs.Fields(c(0)).Value, c(2)) Else hv_ExportValue = rs.Fields(c).Value
End Function

Sub hv_Export(rs, format, name, captions, columns, count)
	Dim i, n, line, opens
	Response.Clear
	Select Case format
	Case "csv"
		Response.ContentType = "text/csv"
		Response.AddHeader "Content-Disposition", "attachment; filename=" & name & ".csv"
	Case "xml"
		Response.ContentType = "text/xml"
		Response.AddHeader "Content-Disposition", "attachment; filename=" & name & ".xml"
	Case "excel"
		Response.ContentType = "application/vnd.ms-excel"
		Response.AddHeader "Content-Disposition", "attachment; filename=" & name & ".xls"
	Case "word"
		Response.ContentType = "application/msword"
		Response.AddHeader "Content-Disposition", "attachment; filename=" & name & ".doc"
	Case Else
		Response.ContentType = "text/html"
		Response.AddHeader "Content-Disposition", "attachment; filename=" & name & ".html"
	End Select
	If format = "csv" Then
		line = ""
		For i = 0 To UBound(captions)
			If i > 0 Then line = line & ","
			line = line & hv_CsvValue(captions(i))
		Next
		Response.Write line & vbCrLf
	ElseIf format = "xml" Then
		Response.Write "<?xml version=""1.0"" encoding=""{{charsetHtml}}""?>" & vbCrLf & "<table name=""" & hv_XmlAttr(name) & """>" & vbCrLf
		' each column's opening tag, the same for every record
		opens = captions
		For i = 0 To UBound(captions)
			opens(i) = "<field name=""" & hv_XmlAttr(captions(i)) & """>"
		Next
	Else
		Response.Write "<html><head><meta charset=""{{charsetHtml}}""></head><body><table border=""1""><tr>"
		For i = 0 To UBound(captions)
			If format = "excel" Then Response.Write "<th>" & hv_Html(hv_SheetText(captions(i))) & "</th>" Else Response.Write "<th>" & hv_Html(captions(i)) & "</th>"
		Next
		Response.Write "</tr>" & vbCrLf
	End If
	n = 0
	Do While Not rs.EOF And n < count
		If format = "csv" Then
			line = ""
			For i = 0 To UBound(columns)
				If i > 0 Then line = line & ","
				line = line & hv_CsvValue(hv_ExportValue(rs, columns(i)))
			Next
			Response.Write line & vbCrLf
		ElseIf format = "xml" Then
			Response.Write "<row>"
			For i = 0 To UBound(columns)
				Response.Write opens(i) & hv_XmlText(hv_ExportValue(rs, columns(i))) & "</field>"
			Next
			Response.Write "</row>" & vbCrLf
		ElseIf format = "excel" Then
			Response.Write "<tr>"
			For i = 0 To UBound(columns)
				Response.Write "<td>" & hv_Html(hv_SheetText(hv_ExportValue(rs, columns(i)))) & "</td>"
			Next
			Response.Write "</tr>" & vbCrLf
		Else
			Response.Write "<tr>"
			For i = 0 To UBound(columns)
				Response.Write "<td>" & hv_Html(hv_ExportValue(rs, columns(i))) & "</td>"
			Next
			Response.Write "</tr>" & vbCrLf
		End If
		n = n + 1
		' Sent on every few hundred records, so the response never holds the whole export.
		If n Mod 250 = 0 Then Response.Flush
		rs.MoveNext
	Loop
	If format = "xml" Then
		Response.Write "</table>" & vbCrLf
	ElseIf format <> "csv" Then
		Response.Write "</table></body></html>"
	End If
	rs.Close
	Response.End
End Sub

'#group list
' The query of a column header's sort link: the other direction when it is the sorted column.
Function hv_SortQuery(i)
	If Request.QueryString("order") = CStr(i) And Request.QueryString("dir") <> "DESC" Then
		hv_SortQuery = "&dir=DESC" & hv_KeepQuery(hv_keep)
	Else
		hv_SortQuery = "&dir=ASC" & hv_KeepQuery(hv_keep)
	End If
End Function

' The list's sort as the request gave it and hv_SortOrder took it: column positions and their
' directions, each comma-separated ("" while the list has its own sort).
Dim hv_sortKeys, hv_sortDirs
hv_sortKeys = ""
hv_sortDirs = ""

' The ORDER BY of the request's sort: the columns "order" names (positions into cols, which
' holds the SQL of the sortable columns and "" for the others; at most most of them, each once),
' each in its direction of "dir" (DESC, else ASC), then the key columns not among them. Anything
' else in the request is left out; without a column it takes, the list's own order (fallback).
Function hv_SortOrder(cols, most, keys, fallback)
	Dim names, dirs, k, i, t, d, used, taken
	hv_SortOrder = fallback
	hv_sortKeys = ""
	hv_sortDirs = ""
	names = Split(hv_Str(Request.QueryString("order")), ",")
	dirs = Split(hv_Str(Request.QueryString("dir")), ",")
	used = vbLf
	taken = ""
	For k = 0 To UBound(names)
		If k > 100 Then Exit For
		t = Trim(names(k))
		i = -1
		If t <> "" And Len(t) <= 4 And IsNumeric(t) Then
			If CStr(CLng(t)) = t Then i = CLng(t)
		End If
		If i >= 0 And i <= UBound(cols) Then
			If cols(i) <> "" And InStr(used, vbLf & cols(i) & vbLf) = 0 And hv_ListCount(hv_sortKeys) < most Then
				d = "ASC"
				If k <= UBound(dirs) Then
					If UCase(Trim(dirs(k))) = "DESC" Then d = "DESC"
				End If
				used = used & cols(i) & vbLf
				taken = hv_Join(taken, cols(i) & " " & d, ", ")
				hv_sortKeys = hv_Join(hv_sortKeys, CStr(i), ",")
				hv_sortDirs = hv_Join(hv_sortDirs, d, ",")
			End If
		End If
	Next
	If taken = "" Then Exit Function
	For k = 0 To UBound(keys)
		If InStr(used, vbLf & keys(k) & vbLf) = 0 Then taken = taken & ", " & keys(k) & " ASC"
	Next
	hv_SortOrder = taken
End Function

' How many entries a comma-separated list holds.
Function hv_ListCount(list)
	If list = "" Then hv_ListCount = 0 Else hv_ListCount = UBound(Split(list, ",")) + 1
End Function

' The query of a column header's sort link where several columns sort: the list's sort with the
' column added last (ascending), or with its direction turned when it is among them already.
Function hv_SortQueryAdd(i)
	Dim names, dirs, k, o, d, found
	o = ""
	d = ""
	found = False
	If hv_sortKeys <> "" Then
		names = Split(hv_sortKeys, ",")
		dirs = Split(hv_sortDirs, ",")
		For k = 0 To UBound(names)
			If names(k) = CStr(i) Then
				found = True
				If dirs(k) = "DESC" Then dirs(k) = "ASC" Else dirs(k) = "DESC"
			End If
			o = hv_Join(o, names(k), ",")
			d = hv_Join(d, dirs(k), ",")
		Next
	End If
	If Not found Then
		o = hv_Join(o, CStr(i), ",")
		d = hv_Join(d, "ASC", ",")
	End If
	hv_SortQueryAdd = "order=" & Server.URLEncode(o) & "&amp;dir=" & Server.URLEncode(d) & Replace(hv_KeepQuery(hv_keep), "&", "&amp;")
End Function

' The mark of a sorted column's heading: its direction, and its place where several columns sort.
Function hv_SortMark(i)
	Dim names, dirs, k
	hv_SortMark = ""
	If hv_sortKeys = "" Then Exit Function
	names = Split(hv_sortKeys, ",")
	dirs = Split(hv_sortDirs, ",")
	For k = 0 To UBound(names)
		If names(k) = CStr(i) Then
			If dirs(k) = "DESC" Then hv_SortMark = " &#9660;" Else hv_SortMark = " &#9650;"
			If UBound(names) > 0 Then hv_SortMark = hv_SortMark & "<sup class=""hv-sort-place"">" & (k + 1) & "</sup>"
		End If
	Next
End Function

' Adds a value to the sums and counts of a column's aggregate.
Sub hv_Accumulate(sums, counts, i, v)
	If IsNull(v) Or IsEmpty(v) Then Exit Sub
	If IsEmpty(sums(i)) Then sums(i) = 0
	If IsEmpty(counts(i)) Then counts(i) = 0
	If IsNumeric(v) Then sums(i) = sums(i) + CDbl(v)
	counts(i) = counts(i) + 1
End Sub

Function hv_AggregateValue(s, c, kind)
	If IsEmpty(c) Then c = 0
	If IsEmpty(s) Then s = 0
	Select Case kind
	Case "TOTAL": hv_AggregateValue = s
	Case "COUNT": hv_AggregateValue = c
	Case Else
		If c > 0 Then hv_AggregateValue = s / c Else hv_AggregateValue = ""
	End Select
End Function

'#group lookup
' The options of a lookup table: Array(display field count, rows of GetRows, value -> label).
Function hv_LookupRows(conn, sql, displayCount)
	Dim rs, rows, d, r
	Set d = Server.CreateObject("Scripting.Dictionary")
	Set rs = conn.Execute(sql)
	If rs.EOF Then rows = Empty Else rows = rs.GetRows()
	rs.Close
	If Not IsEmpty(rows) Then
		For r = 0 To UBound(rows, 2)
			If Not d.Exists(hv_Str(rows(0, r))) Then d.Add hv_Str(rows(0, r)), hv_RowLabel(rows, r, displayCount)
		Next
	End If
	hv_LookupRows = Array(displayCount, rows, d)
End Function

' Whether a lookup table holds more options than a form is sent whole (limit): probe, the
' options' SQL without their order, has a record past the limit (kind: as hv_PageSql's). A form
' then chooses its value in a dialog that searches the table (hv_LookupPage).
Function hv_LookupProbe(conn, probe, kind, limit)
	Dim cmd
	Set cmd = hv_Command(conn, "")
	cmd.CommandText = probe
	hv_LookupProbe = hv_ProbeOf(cmd, kind, limit)
End Function

Function hv_ProbeOf(cmd, kind, limit)
	Dim rs, n
	cmd.CommandText = hv_PageSql(cmd.CommandText, kind, limit + 1, 1)
	Set rs = cmd.Execute()
	n = hv_PageSkip(kind, limit + 1) - 1
	Do While n > 0 And Not rs.EOF
		rs.MoveNext
		n = n - 1
	Loop
	hv_ProbeOf = Not rs.EOF
	rs.Close
End Function

' A lookup without its options (as hv_LookupRows, marked as one a form chooses in a dialog).
Function hv_NoLookupRows(displayCount)
	hv_NoLookupRows = Array(displayCount, Empty, Server.CreateObject("Scripting.Dictionary"), True)
End Function

' Whether a form chooses a lookup's value in a dialog (its options were not read).
Function hv_LookupLarge(lk)
	hv_LookupLarge = (UBound(lk) > 2)
End Function

' The options of a lookup table (as hv_LookupRows) where it holds no more than limit (as
' hv_LookupProbe), else none (hv_NoLookupRows).
Function hv_BoundedLookupRows(conn, probe, sql, displayCount, kind, limit)
	If hv_LookupProbe(conn, probe, kind, limit) Then
		hv_BoundedLookupRows = hv_NoLookupRows(displayCount)
	Else
		hv_BoundedLookupRows = hv_LookupRows(conn, sql, displayCount)
	End If
End Function

' The number of a page a request asks for (0 the first): a whole number, else 0.
Function hv_PageNumber(ByVal v)
	Dim i
	hv_PageNumber = 0
	v = hv_Str(v)
	If Len(v) = 0 Or Len(v) > 6 Then Exit Function
	For i = 1 To Len(v)
		If InStr("0123456789", Mid(v, i, 1)) = 0 Then Exit Function
	Next
	hv_PageNumber = CLng(v)
End Function

' A page of a lookup's records for its dialog (as hv_LookupRows): sql with the values of its own
' conditions (types, values: the parents') bound in order, and in its place "{hv_search}" the
' records whose display columns (cols) hold the search text, count records from record first on.
Function hv_LookupPage(conn, sql, displayCount, types, values, cols, text, kind, first, count)
	Dim cmd
	Set cmd = hv_Command(conn, "")
	cmd.CommandText = sql
	hv_LookupPage = hv_LookupPageOf(cmd, displayCount, types, values, cols, text, kind, first, count)
End Function

Function hv_LookupPageOf(cmd, displayCount, types, values, cols, text, kind, first, count)
	Dim k, c, cond, rs, rows, d, r, n
	For k = 0 To UBound(values)
		hv_AddParam cmd, types(k), values(k)
	Next
	cond = ""
	If hv_Str(text) <> "" Then
		For Each c In cols
			cond = hv_Join(cond, hv_Like(c), " OR ")
			hv_AddParam cmd, 202, "%" & hv_Str(text) & "%"
		Next
	End If
	If cond = "" Then cond = "1 = 1"
	cmd.CommandText = hv_PageSql(Replace(cmd.CommandText, "{hv_search}", "(" & cond & ")"), kind, first, count)
	Set d = Server.CreateObject("Scripting.Dictionary")
	rows = Empty
	Set rs = cmd.Execute()
	n = hv_PageSkip(kind, first) - 1
	Do While n > 0 And Not rs.EOF
		rs.MoveNext
		n = n - 1
	Loop
	If Not rs.EOF Then rows = rs.GetRows()
	rs.Close
	If Not IsEmpty(rows) Then
		If UBound(rows, 2) >= count Then ReDim Preserve rows(UBound(rows, 1), count - 1)
		For r = 0 To UBound(rows, 2)
			If Not d.Exists(hv_Str(rows(0, r))) Then d.Add hv_Str(rows(0, r)), hv_RowLabel(rows, r, displayCount)
		Next
	End If
	hv_LookupPageOf = Array(displayCount, rows, d)
End Function

' The values of column col of a page's records that a lookup labels (each part of a multiple
' value), each once: the current record's (rows = 1), or those of the rows records from the
' current on (every one for -1), after which the record set is back at its first record.
Function hv_ShownValues(rs, col, multiple, rows)
	Dim d, v, p, n
	Set d = Server.CreateObject("Scripting.Dictionary")
	n = 0
	Do While Not rs.EOF
		v = hv_Str(rs.Fields(col).Value)
		If multiple Then
			For Each p In Split(v, ",")
				If p <> "" And Not d.Exists(p) Then d.Add p, True
			Next
		ElseIf v <> "" And Not d.Exists(v) Then
			d.Add v, True
		End If
		n = n + 1
		If n = rows Then Exit Do
		rs.MoveNext
	Loop
	If rows <> 1 Then
		If Not (rs.BOF And rs.EOF) Then rs.MoveFirst
	End If
	hv_ShownValues = d.Keys
End Function

' A lookup's rows (as hv_LookupRows) for the given link values only: the lookup's SQL with its
' link field among them (head & "?, ?, ..." & tail), the values bound as parameters after those
' the head's own condition takes (preTypes, preValues), a few hundred a statement; no statement
' for no value.
Function hv_ValuesLookupRows(conn, head, tail, displayCount, preTypes, preValues, adoType, values)
	Dim d, all, n, i, k, last, lcmd, marks, rs, rows, r, c
	Set d = Server.CreateObject("Scripting.Dictionary")
	all = Empty
	n = 0
	i = 0
	Do While i <= UBound(values)
		last = i + 299
		If last > UBound(values) Then last = UBound(values)
		Set lcmd = hv_Command(conn, "")
		For k = 0 To UBound(preValues)
			hv_AddParam lcmd, preTypes(k), preValues(k)
		Next
		marks = ""
		For k = i To last
			marks = hv_Join(marks, "?", ", ")
			hv_AddParam lcmd, adoType, values(k)
		Next
		i = last + 1
		lcmd.CommandText = head & marks & tail
		Set rs = lcmd.Execute()
		If rs.EOF Then rows = Empty Else rows = rs.GetRows()
		rs.Close
		If Not IsEmpty(rows) Then
			If IsEmpty(all) Then
				all = rows
			Else
				ReDim Preserve all(UBound(all, 1), n + UBound(rows, 2))
				For r = 0 To UBound(rows, 2)
					For c = 0 To UBound(rows, 1)
						all(c, n + r) = rows(c, r)
					Next
				Next
			End If
			n = UBound(all, 2) + 1
		End If
	Loop
	If Not IsEmpty(all) Then
		For r = 0 To UBound(all, 2)
			If Not d.Exists(hv_Str(all(0, r))) Then d.Add hv_Str(all(0, r)), hv_RowLabel(all, r, displayCount)
		Next
	End If
	hv_ValuesLookupRows = Array(displayCount, all, d)
End Function

' The link values of a field's value that a lookup labels: its parts for a multiple value, each
' once, else the value itself; none for an empty value.
Function hv_ValueList(v, multiple)
	Dim d, p
	Set d = Server.CreateObject("Scripting.Dictionary")
	If multiple Then
		For Each p In Split(hv_Str(v), ",")
			If p <> "" And Not d.Exists(p) Then d.Add p, True
		Next
	ElseIf hv_Str(v) <> "" Then
		d.Add hv_Str(v), True
	End If
	hv_ValueList = d.Keys
End Function

' A lookup's rows with the labels of another read of the same lookup added (more: rows as
' hv_LookupRows, of the same columns) for the values lk has none for; with rows, those records
' are also offered after lk's own options, and lk itself offers what it did (each row of a form
' offers its own value).
Function hv_WithChoices(lk, more, rows)
	Dim all, extra, r, c, n, v, d, k
	If rows Then
		Set d = Server.CreateObject("Scripting.Dictionary")
		For Each k In lk(2).Keys
			d.Add k, lk(2)(k)
		Next
	Else
		Set d = lk(2)
	End If
	all = lk(1)
	extra = more(1)
	If Not IsEmpty(extra) Then
		For r = 0 To UBound(extra, 2)
			v = hv_Str(extra(0, r))
			If Not d.Exists(v) Then
				d.Add v, hv_RowLabel(extra, r, more(0))
				If rows Then
					If IsEmpty(all) Then
						ReDim all(UBound(extra, 1), 0)
						n = 0
					Else
						n = UBound(all, 2) + 1
						ReDim Preserve all(UBound(all, 1), n)
					End If
					For c = 0 To UBound(extra, 1)
						all(c, n) = extra(c, r)
					Next
				End If
			End If
		Next
	End If
	If UBound(lk) > 2 Then hv_WithChoices = Array(lk(0), all, d, lk(3)) Else hv_WithChoices = Array(lk(0), all, d)
End Function

' The rows of a lookup's stored values that a form keeps among its options (as hv_WithChoices'
' more): the labels read (lk), and each value without one, whose record the user may not read,
' under its own text (columns: the lookup's option columns), so that nothing of its record shows.
Function hv_KeptRows(lk, values, columns)
	Dim bare, d, r, n, v
	Set d = Server.CreateObject("Scripting.Dictionary")
	bare = Empty
	n = 0
	For Each v In values
		If Not lk(2).Exists(hv_Str(v)) Then n = n + 1
	Next
	If n > 0 Then
		ReDim bare(columns - 1, n - 1)
		r = 0
		For Each v In values
			If Not lk(2).Exists(hv_Str(v)) Then
				bare(0, r) = hv_Str(v)
				bare(1, r) = hv_Str(v)
				r = r + 1
			End If
		Next
	End If
	hv_KeptRows = hv_WithChoices(lk, Array(1, bare, d), True)
End Function

' The options of a field's user values, given as value, label, value, label...
Function hv_PairRows(pairs)
	Dim rows(), d, r
	Set d = Server.CreateObject("Scripting.Dictionary")
	If UBound(pairs) < 1 Then
		hv_PairRows = Array(1, Empty, d)
		Exit Function
	End If
	ReDim rows(1, (UBound(pairs) + 1) \ 2 - 1)
	For r = 0 To UBound(rows, 2)
		rows(0, r) = pairs(2 * r)
		rows(1, r) = pairs(2 * r + 1)
		If Not d.Exists(rows(0, r)) Then d.Add rows(0, r), rows(1, r)
	Next
	hv_PairRows = Array(1, rows, d)
End Function

Function hv_RowLabel(rows, r, displayCount)
	Dim k, s
	s = ""
	For k = 1 To displayCount
		If hv_Str(rows(k, r)) <> "" Then s = hv_Join(s, hv_Str(rows(k, r)), ", ")
	Next
	hv_RowLabel = s
End Function

' The label of a value (of each value of a multiple one) in a lookup; a value without one as is.
Function hv_LookupLabel(lk, v, multiple)
	Dim parts, p, s
	If hv_Str(v) = "" Then
		hv_LookupLabel = ""
	ElseIf multiple Then
		s = ""
		For Each p In Split(hv_Str(v), ",")
			If lk(2).Exists(p) Then s = hv_Join(s, lk(2)(p), ", ") Else s = hv_Join(s, p, ", ")
		Next
		hv_LookupLabel = s
	ElseIf lk(2).Exists(hv_Str(v)) Then
		hv_LookupLabel = lk(2)(hv_Str(v))
	Else
		hv_LookupLabel = hv_Str(v)
	End If
End Function

' The data attributes of an option for the lists it follows ("x2:3,..": the parent control and
' the option column that must equal its value) and for the controls it fills ("=x4:5,..": the
' control and the option column of the value it takes).
Function hv_FilterAttrs(rows, r, parents)
	Dim p, pair, s
	s = ""
	If parents <> "" Then
		For Each p In Split(parents, ",")
			pair = Split(p, ":")
			If Left(pair(0), 1) = "=" Then
				s = s & " data-hv-fill-" & Mid(pair(0), 2) & "=""" & hv_Html(rows(CInt(pair(1)), r)) & """"
			Else
				s = s & " data-hv-filter-" & pair(0) & "=""" & hv_Html(rows(CInt(pair(1)), r)) & """"
			End If
		Next
	End If
	hv_FilterAttrs = s
End Function

' Writes the OPTION elements of a lookup, the current value (values) selected.
Sub hv_WriteOptions(lk, cur, multiple, parents)
	Dim rows, r, v, sel, found
	rows = lk(1)
	found = False
	If Not IsEmpty(rows) Then
		For r = 0 To UBound(rows, 2)
			v = hv_Str(rows(0, r))
			If multiple Then sel = hv_InList(cur, v) Else sel = (hv_Str(cur) = v)
			Response.Write "<option value=""" & hv_Html(v) & """" & hv_FilterAttrs(rows, r, parents)
			If sel Then
				Response.Write " selected"
				found = True
			End If
			Response.Write ">" & Server.HTMLEncode(hv_RowLabel(rows, r, lk(0))) & "</option>"
		Next
	End If
	' (a stored value that the lookup's filter leaves out of the options, whose label the page
	' read: kept chosen)
	If multiple Or found Or hv_Str(cur) = "" Then Exit Sub
	If lk(2).Exists(hv_Str(cur)) Then Response.Write "<option value=""" & hv_Html(hv_Str(cur)) & """ selected>" & Server.HTMLEncode(lk(2)(hv_Str(cur))) & "</option>"
End Sub

' Writes the radio buttons or check boxes of a lookup, the current value (values) checked.
Sub hv_WriteChoices(lk, name, kind, cur, parents)
	Dim rows, r, v, sel
	rows = lk(1)
	If IsEmpty(rows) Then Exit Sub
	For r = 0 To UBound(rows, 2)
		v = hv_Str(rows(0, r))
		If kind = "checkbox" Then sel = hv_InList(cur, v) Else sel = (hv_Str(cur) = v)
		Response.Write "<label" & hv_FilterAttrs(rows, r, parents) & "><input type=""" & kind & """ name=""" & name & """ value=""" & hv_Html(v) & """"
		If sel Then Response.Write " checked"
		Response.Write "> " & Server.HTMLEncode(hv_RowLabel(rows, r, lk(0))) & "</label>"
	Next
End Sub

' Writes the options of a lookup through a field's option template, the current value (values)
' chosen. The template's placeholders (in double braces): value, label, name, type, selected,
' checked, attributes. Braces in the values are encoded, so a value fills no placeholder.
Sub hv_WriteTemplated(lk, tpl, cur, multiple, parents, name, kind)
	Dim rows, r, v, sel, s, o, c
	rows = lk(1)
	If IsEmpty(rows) Then Exit Sub
	o = Chr(123) & Chr(123)
	c = Chr(125) & Chr(125)
	For r = 0 To UBound(rows, 2)
		v = hv_Str(rows(0, r))
		If multiple Then sel = hv_InList(cur, v) Else sel = (hv_Str(cur) = v)
		s = Replace(tpl, o & "attributes" & c, hv_FilterAttrs(rows, r, parents))
		s = Replace(s, o & "name" & c, name)
		s = Replace(s, o & "type" & c, kind)
		If sel Then
			s = Replace(Replace(s, o & "selected" & c, " selected"), o & "checked" & c, " checked")
		Else
			s = Replace(Replace(s, o & "selected" & c, ""), o & "checked" & c, "")
		End If
		s = Replace(s, o & "value" & c, Replace(hv_Html(v), "{", "&#123;"))
		s = Replace(s, o & "label" & c, Replace(Server.HTMLEncode(hv_RowLabel(rows, r, lk(0))), "{", "&#123;"))
		Response.Write s
	Next
End Sub

{{fieldFunctions}}

'#group form
' Adds a message to the error list (one per line).
Function hv_AddError(errors, msg)
	hv_AddError = hv_Join(errors, msg, vbLf)
End Function

' Adds a message to the error list unless the list holds it already.
Function hv_AddErrorOnce(errors, msg)
	If InStr(1, vbLf & errors & vbLf, vbLf & msg & vbLf, vbBinaryCompare) > 0 Then hv_AddErrorOnce = errors Else hv_AddErrorOnce = hv_AddError(errors, msg)
End Function

'#group core
' Ends the page with the message of a key of the request that is no value of its column's type
' (a number too large for it, say): such a key names no record, and no statement runs with it.
Sub hv_CheckKeys(values, types, messages)
	Dim i, v
	For i = 0 To UBound(values)
		v = hv_Str(values(i))
		If v <> "" And Not hv_InRange(v, types(i)) Then
			Response.Clear
			Response.Status = "400 Bad Request"
			Response.Write hv_ErrorList(messages(i))
			Response.End
		End If
	Next
End Sub

'#group form
' Writes the web server's rules of a folder the site writes into (its web.config), unless the
' folder has them already.
Sub hv_GuardFolder(fso, folder, rules)
	Dim path, stream
	path = fso.BuildPath(folder, "web.config")
	If fso.FileExists(path) Then Exit Sub
	Set stream = fso.OpenTextFile(path, 2, True)
	stream.Write rules
	stream.Close
End Sub

'#group core
Function hv_ErrorList(errors)
	Dim m, s
	hv_ErrorList = ""
	If errors = "" Then Exit Function
	s = "<div class=""alert alert-danger hv-alert""><ul class=""hv-errors"">"
	For Each m In Split(errors, vbLf)
		s = s & "<li>" & Server.HTMLEncode(m) & "</li>"
	Next
	hv_ErrorList = s & "</ul></div>"
End Function

'#group form
' The messages of the fields a write routine refused, by the routine and the field's number, so
' that the form shown again marks each refused field with its own message.
Dim hv_fieldRefusals

Sub hv_MarkField(routine, i, msg)
	Dim k
	If hv_Str(msg) = "" Then Exit Sub
	If Not IsObject(hv_fieldRefusals) Then Set hv_fieldRefusals = CreateObject("Scripting.Dictionary")
	k = routine & ":" & i
	If hv_fieldRefusals.Exists(k) Then hv_fieldRefusals(k) = hv_AddErrorOnce(hv_fieldRefusals(k), msg) Else hv_fieldRefusals.Add k, msg
End Sub

' Marks a field with the messages its checks added to the list (`was`: the list before them).
Sub hv_FieldRefused(routine, i, was, errors)
	Dim more
	If errors = was Or Left(errors, Len(was)) <> was Then Exit Sub
	more = Mid(errors, Len(was) + 1)
	If Left(more, 1) = vbLf Then more = Mid(more, 2)
	hv_MarkField routine, i, more
End Sub

' Marks the fields whose message (or duplicate message) a refused write's list holds.
Sub hv_MarkRefusals(routine, errors, fields, messages, duplicates)
	Dim m, j
	For Each m In Split(hv_Str(errors), vbLf)
		For j = 0 To UBound(fields)
			If m = messages(j) Or m = duplicates(j) Then hv_MarkField routine, fields(j), m
		Next
	Next
End Sub

' " has-error" for a field's form group when the routine refused the field, else "".
Function hv_FieldClass(routine, i)
	hv_FieldClass = ""
	If Not IsObject(hv_fieldRefusals) Then Exit Function
	If hv_fieldRefusals.Exists(routine & ":" & i) Then hv_FieldClass = " has-error"
End Function

' The messages of a refused field for its help block (HTML), "" for any other.
Function hv_FieldMessage(routine, i)
	hv_FieldMessage = ""
	If Not IsObject(hv_fieldRefusals) Then Exit Function
	If hv_fieldRefusals.Exists(routine & ":" & i) Then hv_FieldMessage = Replace(Server.HTMLEncode(hv_fieldRefusals(routine & ":" & i)), vbLf, "<br>")
End Function

'#group core
Function hv_Match(v, pattern)
	Dim re
	Set re = New RegExp
	re.Pattern = hv_Str(pattern)
	re.IgnoreCase = False
	re.Global = False
	hv_Match = re.Test(hv_Str(v))
End Function

'#group form
Function hv_CheckCreditCard(v)
	Dim s, i, d, sum, alt
	s = Replace(Replace(hv_Str(v), " ", ""), "-", "")
	hv_CheckCreditCard = False
	If Not hv_Match(s, "^\d{13,19}$") Then Exit Function
	sum = 0
	alt = False
	For i = Len(s) To 1 Step -1
		d = CInt(Mid(s, i, 1))
		If alt Then
			d = d * 2
			If d > 9 Then d = d - 9
		End If
		sum = sum + d
		alt = Not alt
	Next
	hv_CheckCreditCard = (sum Mod 10 = 0)
End Function

' Whether a value passes a validation kind; an empty value always does (see Required).
' RANGE takes the minimum and maximum, REGEX the pattern as first argument.
Function hv_IsValid(v, kind, a1, a2)
	hv_IsValid = True
	If hv_Str(v) = "" Then Exit Function
	Select Case kind
	Case "INTEGER": hv_IsValid = hv_Match(v, "^[+-]?\d+$")
	Case "FLOAT": hv_IsValid = hv_IsNumberText(v)
	Case "RANGE"
		If Not hv_IsNumberText(v) Then
			hv_IsValid = False
			Exit Function
		End If
		If IsNumeric(a1) And hv_Str(a1) <> "" Then
			If CDbl(v) < CDbl(a1) Then hv_IsValid = False
		End If
		If IsNumeric(a2) And hv_Str(a2) <> "" Then
			If CDbl(v) > CDbl(a2) Then hv_IsValid = False
		End If
	Case "DATE": hv_IsValid = Not IsNull(hv_ParseDate(v))
	Case "TIME": hv_IsValid = hv_Match(v, "^([01]?\d|2[0-3]):[0-5]\d(:[0-5]\d)?$")
	Case "CREDITCARD": hv_IsValid = hv_CheckCreditCard(v)
	Case "GUID": hv_IsValid = hv_Match(v, "^\{?[0-9A-Fa-f]{8}-([0-9A-Fa-f]{4}-){3}[0-9A-Fa-f]{12}\}?$")
	Case "USPHONE": hv_IsValid = hv_Match(v, "^\(?\d{3}\)?[ .-]?\d{3}[ .-]?\d{4}$")
	Case "USZIP": hv_IsValid = hv_Match(v, "^\d{5}(-\d{4})?$")
	Case "EMAIL": hv_IsValid = hv_Match(v, "^[^@\s]+@[^@\s]+\.[^@\s]+$")
	Case "USSSN": hv_IsValid = hv_Match(v, "^\d{3}-?\d{2}-?\d{4}$")
	Case "REGEX": hv_IsValid = hv_Match(v, a1)
	End Select
End Function

'#group format
Function hv_Pad(n, w)
	hv_Pad = Right(String(w, "0") & CStr(n), w)
End Function

' A date value for a date, time or date-and-time input (ISO form); other values as they are.
Function hv_IsoDate(v, kind)
	Dim d
	hv_IsoDate = hv_Str(v)
	If Not IsDate(v) Then Exit Function
	d = CDate(v)
	Select Case kind
	Case "date": hv_IsoDate = Year(d) & "-" & hv_Pad(Month(d), 2) & "-" & hv_Pad(Day(d), 2)
	Case "time": hv_IsoDate = hv_Pad(Hour(d), 2) & ":" & hv_Pad(Minute(d), 2)
	Case Else: hv_IsoDate = Year(d) & "-" & hv_Pad(Month(d), 2) & "-" & hv_Pad(Day(d), 2) & "T" & hv_Pad(Hour(d), 2) & ":" & hv_Pad(Minute(d), 2)
	End Select
End Function

' A number as currency, number or percent; digits -1 and the tristates -2 take the server's
' regional defaults. A value that is no number stays as it is.
Function hv_FormatNumber(v, kind, digits, lead, paren, group)
	hv_FormatNumber = hv_Str(v)
	If hv_FormatNumber = "" Or Not IsNumeric(v) Then Exit Function
	Select Case kind
	Case "Currency": hv_FormatNumber = FormatCurrency(v, digits, lead, paren, group)
	Case "Number": hv_FormatNumber = FormatNumber(v, digits, lead, paren, group)
	Case "Percent": hv_FormatNumber = FormatPercent(v, digits, lead, paren, group)
	End Select
End Function

' A date in one of the named formats (positions 0 to 17 of the workbench's list).
Function hv_FormatDate(v, n)
	Dim d, y, m, dd, s
	hv_FormatDate = hv_Str(v)
	If hv_FormatDate = "" Or Not IsDate(v) Then Exit Function
	d = CDate(v)
	Select Case n
{{#localeDates}}	Case 2: hv_FormatDate = hv_LocaleDate(d, False)
{{/localeDates}}{{^localeDates}}	Case 2: hv_FormatDate = FormatDateTime(d, 2)
{{/localeDates}}	Case 3: hv_FormatDate = FormatDateTime(d, 3)
	Case 4: hv_FormatDate = FormatDateTime(d, 4)
	Case 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17
		If n >= 12 Then y = hv_Pad(Year(d) Mod 100, 2) Else y = CStr(Year(d))
		m = hv_Pad(Month(d), 2)
		dd = hv_Pad(Day(d), 2)
		Select Case n
		Case 5, 9, 12, 15: s = y & {{dateSepVbs}} & m & {{dateSepVbs}} & dd
		Case 6, 10, 13, 16: s = m & {{dateSepVbs}} & dd & {{dateSepVbs}} & y
		Case Else: s = dd & {{dateSepVbs}} & m & {{dateSepVbs}} & y
		End Select
		If (n >= 9 And n <= 11) Or n >= 15 Then s = s & " " & hv_Pad(Hour(d), 2) & ":" & hv_Pad(Minute(d), 2) & ":" & hv_Pad(Second(d), 2)
		hv_FormatDate = s
{{#localeDates}}	Case Else: hv_FormatDate = hv_LocaleDate(d, True)
{{/localeDates}}{{^localeDates}}	Case Else: hv_FormatDate = FormatDateTime(d, 0)
{{/localeDates}}	End Select
End Function
{{#localeDates}}
'#group core
' A date in the order and with the separator of the visitor's locale, with its time when it has
' one (withTime); the server's own short date when the locale names no order.
Function hv_LocaleDate(d, withTime)
	Dim o, p(2), s
	o = {{orderVbs}}
	If o = "" Then
		If withTime Then hv_LocaleDate = FormatDateTime(d, 0) Else hv_LocaleDate = FormatDateTime(d, 2)
		Exit Function
	End If
	If withTime And Int(CDbl(d)) = 0 And CDbl(d) <> 0 Then
		hv_LocaleDate = FormatDateTime(d, 3)
		Exit Function
	End If
	p(InStr(o, "y") - 1) = CStr(Year(d))
	p(InStr(o, "m") - 1) = hv_Pad(Month(d), 2)
	p(InStr(o, "d") - 1) = hv_Pad(Day(d), 2)
	s = p(0) & {{dateSepVbs}} & p(1) & {{dateSepVbs}} & p(2)
	If withTime And CDbl(d) <> Int(CDbl(d)) Then s = s & " " & FormatDateTime(d, 3)
	hv_LocaleDate = s
End Function

{{/localeDates}}
'#group core
' The order of day, month and year of the page's dates ("dmy", "mdy", "ymd", ...): its locale's,
' else the order of the server's own short date ("" when that names no numbers).
Function hv_PageDateOrder()
	Dim s, d, m, y
{{#localeDates}}	hv_PageDateOrder = {{orderVbs}}
	If hv_PageDateOrder <> "" Then Exit Function
{{/localeDates}}	hv_PageDateOrder = ""
	s = FormatDateTime(DateSerial(1999, 11, 22), 2)
	d = InStr(s, "22")
	m = InStr(s, "11")
	y = InStr(s, "99")
	If d = 0 Or m = 0 Or y = 0 Then Exit Function
	If d < m And d < y Then
		If m < y Then hv_PageDateOrder = "dmy" Else hv_PageDateOrder = "dym"
	ElseIf m < d And m < y Then
		If d < y Then hv_PageDateOrder = "mdy" Else hv_PageDateOrder = "myd"
	ElseIf d < m Then
		hv_PageDateOrder = "ydm"
	Else
		hv_PageDateOrder = "ymd"
	End If
End Function

' The decimal separator of the page's numbers (the locale's).
Function hv_DecimalPoint()
	hv_DecimalPoint = Mid(CStr(0.5), 2, 1)
End Function

' True when a text is a number in the page's own form, as the browser's check takes it: an
' optional sign, digits with the page's decimal separator and no grouping, an optional exponent,
' blanks around it ("12,5" is no number where the separator is ".").
Function hv_IsNumberText(v)
	hv_IsNumberText = hv_Match(Trim(hv_Str(v)), "^[+-]?(\d+(\" & hv_DecimalPoint() & "\d*)?|\" & hv_DecimalPoint() & "\d+)([eE][+-]?\d+)?$")
End Function

' A date (and time) as the visitor types it: day, month and year in the order of the page
' (hv_PageDateOrder), with "/", "-", "." or blanks between them (a four-digit first part reads as
' year, month, day), then an optional time; Null for anything else. Where no order is known the
' server reads it.
Function hv_ParseDate(v)
	Dim o, s, t, c, sp, re, p, at, y, m, d
	hv_ParseDate = Null
	s = Trim(hv_Str(v))
	If s = "" Then Exit Function
	o = hv_PageDateOrder()
	If o = "" Then
		s = Replace(s, "T", " ")
		If IsDate(s) Then hv_ParseDate = CDate(s)
		Exit Function
	End If
	t = ""
	c = InStr(s, ":")
	If c > 0 Then
		sp = InStrRev(Replace(Left(s, c), "T", " "), " ")
		t = Mid(s, sp + 1)
		If sp > 0 Then s = Trim(Left(s, sp - 1)) Else s = ""
		If Not hv_Match(t, "^([01]?\d|2[0-3]):[0-5]\d(:[0-5]\d)?( ?[AaPp][Mm])?$") Then Exit Function
		If s = "" Then
			hv_ParseDate = TimeValue(t)
			Exit Function
		End If
	End If
	If Not hv_Match(s, "^\d{1,4}[/.\- ]+\d{1,4}[/.\- ]+\d{1,4}$") Then Exit Function
	Set re = New RegExp
	re.Pattern = "[/.\- ]+"
	re.Global = True
	p = Split(re.Replace(s, "/"), "/")
	If Len(p(0)) = 4 Then at = "ymd" Else at = o
	y = CInt(p(InStr(at, "y") - 1))
	m = CInt(p(InStr(at, "m") - 1))
	d = CInt(p(InStr(at, "d") - 1))
	If y < 30 Then
		y = y + 2000
	ElseIf y < 100 Then
		y = y + 1900
	End If
	If m < 1 Or m > 12 Or d < 1 Then Exit Function
	If d > Day(DateSerial(y, m + 1, 0)) Then Exit Function
	hv_ParseDate = DateSerial(y, m, d)
	If t <> "" Then hv_ParseDate = CDate(CDbl(hv_ParseDate) + CDbl(TimeValue(t)))
End Function
'#group format
' The first n characters of a text, with "..." when it was longer.
Function hv_Truncate(v, n)
	hv_Truncate = hv_Str(v)
	If Len(hv_Truncate) > n Then hv_Truncate = Left(hv_Truncate, n) & "..."
End Function

' A decimal at its column's scale, as the servers give it: the places SQLite drops from a stored
' number put back (1 shown as 1.00, 14.5 as 14.50); anything but a number as it is.
Function hv_AtScale(v, scale)
	Dim t, sep, at
	hv_AtScale = v
	If scale <= 0 Or Not hv_InRange(v, 131) Then Exit Function
	sep = Mid(CStr(0.5), 2, 1)
	t = hv_DecimalText(v)
	at = InStr(t, sep)
	If at = 0 Then
		t = t & sep
		at = Len(t)
	End If
	If Len(t) - at < scale Then t = t & String(scale - (Len(t) - at), "0")
	hv_AtScale = t
End Function

' HTML text with its line breaks as <br>.
Function hv_Br(s)
	hv_Br = Replace(Replace(Replace(s, vbCrLf, "<br>"), vbLf, "<br>"), vbCr, "<br>")
End Function

' An address for href and src: a relative one, or one of the web, mail, file and news schemes;
' any other scheme (javascript:, data:, ...) gives "".
Function hv_SafeUrl(u)
	Dim s, c
	s = Trim(hv_Str(u))
	hv_SafeUrl = s
	c = InStr(s, ":")
	If c = 0 Then Exit Function
	If InStr(Left(s, c), "/") > 0 Or InStr(Left(s, c), "?") > 0 Or InStr(Left(s, c), "#") > 0 Then Exit Function
	Select Case LCase(Left(s, c))
	Case "http:", "https:", "mailto:", "ftp:", "file:", "news:"
	Case Else: hv_SafeUrl = ""
	End Select
End Function

'#group core
' 64 random hexadecimal digits, from two system GUIDs.
Function hv_RandomHex()
	Dim t, i
	t = ""
	For i = 1 To 2
		t = t & Mid(Server.CreateObject("Scriptlet.TypeLib").Guid, 2, 36)
	Next
	hv_RandomHex = LCase(Replace(t, "-", ""))
End Function

' The visitor's form token: one random value per session. Every form that changes data or an
' account carries it, and its page takes the change only when it comes back.
Function hv_FormToken()
	If Len(hv_Str(Session("hv_FormToken"))) <> 64 Then Session("hv_FormToken") = hv_RandomHex()
	hv_FormToken = Session("hv_FormToken")
End Function

Function hv_TokenField()
	hv_TokenField = "<input type=""hidden"" name=""hv_token"" value=""" & hv_FormToken() & """>"
End Function

'#group request
' True for a POST that carries the session's form token.
Function hv_TokenPassed()
	Dim t
	hv_TokenPassed = False
	If Request.ServerVariables("REQUEST_METHOD") <> "POST" Then Exit Function
	t = hv_Str(Session("hv_FormToken"))
	If Len(t) <> 64 Then Exit Function
	hv_TokenPassed = (StrComp(hv_Str(hv_Form("hv_token")), t, vbBinaryCompare) = 0)
End Function

' Ends a request that changes something unless it is a POST with the form token: a page of
' another site cannot make the visitor's browser change data here.
Sub hv_RequireToken()
	If hv_TokenPassed() Then Exit Sub
	Response.Clear
	Response.Status = "403 Forbidden"
	Response.Write "<p class=""hv-message hv-error"">This form has expired or was not sent from this site. Please open the page again and repeat the change.</p>"
	Response.End
End Sub

'#group core
' A new command on the connection with the SQL text, under the connection's time limit (a
' command has its own, which does not follow its connection's).
Function hv_Command(conn, sql)
	Dim cmd
	Set cmd = Server.CreateObject("ADODB.Command")
	Set cmd.ActiveConnection = conn
	cmd.CommandTimeout = conn.CommandTimeout
	cmd.CommandText = sql
	Set hv_Command = cmd
End Function

' The seconds a statement of the page may run: the page's own time limit, at which the database
' cancels it, so that no statement outlives the page that asked for it.
Function hv_StatementLimit()
	hv_StatementLimit = 90
	If IsNumeric(Server.ScriptTimeout) Then
		If Server.ScriptTimeout >= 1 Then hv_StatementLimit = CLng(Server.ScriptTimeout)
	End If
End Function

' Whether an error is of a statement the database cancelled at its time limit.
Function hv_TimedOut(number)
	hv_TimedOut = (number = &H80040E31)
End Function

' The records of a command (into rs when it is a record set of the page's, else a new one). A
' statement the database cancelled at the page's time limit ends the page with the reason; any
' other error is raised again.
Function hv_Records(cmd, rs)
	Dim n, source, text
	On Error Resume Next
	If IsObject(rs) Then
		rs.Open cmd
		Set hv_Records = rs
	Else
		Set hv_Records = cmd.Execute()
	End If
	n = Err.Number
	source = Err.Source
	text = Err.Description
	On Error GoTo 0
	If n = 0 Then Exit Function
	If hv_TimedOut(n) Then
		Response.Clear
		Response.Status = "503 Service Unavailable"
		Response.Write "<p class=""hv-message hv-error alert alert-danger"">The database did not answer within the page's time limit (" & hv_StatementLimit() & " seconds), so the page gave up. Please narrow the search or try again later.</p>"
		Response.End
	End If
	Err.Raise n, source, text
End Function

'#group write
' The values a page hands to a table's write routine, by field name in lower case.
Function hv_NewValues()
	Set hv_NewValues = Server.CreateObject("Scripting.Dictionary")
End Function

' The message of a statement of this request that the database refused, "" while none was, and
' the database's own text of it (never shown: it names the refused columns).
Dim hv_WriteFailed: hv_WriteFailed = ""
Dim hv_WriteRefusal: hv_WriteRefusal = ""
' True when that refusal was of a record other records refer to (the columns its text names are
' theirs and its key's, not the form's mistakes).
Dim hv_WriteInUse: hv_WriteInUse = False

' Every statement that writes runs here: the number of records it changed, -1 when the database
' refused it (its message in hv_WriteFailed, the first refusal's of the request; the database's
' own text is not shown). A statement the driver ran with a warning (SQLSTATE class 01: MariaDB
' refuses a value outside an ENUM so, and a server out of strict mode cuts a value to its column
' so) is refused too: the form's transaction then leaves nothing of it.
Function hv_RunWrite(cmd)
	Dim n, conn, warned
	n = 0
	Set conn = cmd.ActiveConnection
	conn.Errors.Clear
	On Error Resume Next
	cmd.Execute n
	If Err.Number <> 0 Then
		hv_WriteRefusal = Err.Description
		If hv_WriteFailed = "" And hv_TimedOut(Err.Number) Then hv_WriteFailed = "The database did not answer within the page's time limit (" & hv_StatementLimit() & " seconds), and nothing of the change was saved."
		n = -1
	End If
	On Error GoTo 0
	If n <> -1 Then
		warned = hv_Warnings(conn)
		If warned <> "" Then
			hv_WriteRefusal = warned
			n = -1
		End If
	End If
	If n = -1 And hv_WriteFailed = "" Then
		hv_WriteFailed = hv_InUseRefusal(cmd, hv_WriteRefusal)
		hv_WriteInUse = (hv_WriteFailed <> "")
		If Not hv_WriteInUse Then hv_WriteFailed = "The database did not accept the change, and nothing of it was saved."
	End If
	If IsEmpty(n) Or IsNull(n) Then n = 0
	hv_RunWrite = n
End Function

' The texts of the warnings (SQLSTATE class 01) among what the driver reported on the
' connection, "" for none.
Function hv_Warnings(conn)
	Dim i, e
	hv_Warnings = ""
	For i = 0 To conn.Errors.Count - 1
		Set e = conn.Errors.Item(i)
		If Left(hv_Str(e.SQLState), 2) = "01" Then
			If hv_Warnings = "" Then hv_Warnings = hv_Str(e.Description) Else hv_Warnings = hv_Warnings & " " & hv_Str(e.Description)
		End If
	Next
End Function

' A write that changed no record (an UPDATE or DELETE of one gone, an INSERT the database left
' out): refused with its reason, as one the database refused, so that nothing of the form's
' transaction is kept.
Function hv_NoRecordWritten(reason)
	If hv_WriteFailed = "" Then hv_WriteFailed = reason
	hv_WriteRefusal = ""
	hv_NoRecordWritten = hv_AddErrorOnce("", reason)
End Function

' The message of a statement (cmd) the database refused because other records refer to the
' record: it cannot be deleted, nor its key changed; "" for any other refusal. (A foreign key that
' refuses a DELETE can only be another record's.)
Function hv_InUseRefusal(cmd, text)
	Dim re, used, sql
	hv_InUseRefusal = ""
	sql = cmd.CommandText
	Set re = New RegExp
	re.IgnoreCase = True
	re.Pattern = "is still referenced|delete or update a parent row|REFERENCE constraint|includes related records"
	used = re.Test(text)
{{#sqliteDates}}	If Not used And UCase(Left(LTrim(sql), 6)) = "UPDATE" And InStr(1, text, "FOREIGN KEY constraint failed", vbTextCompare) > 0 Then used = hv_ReferredTo(cmd)
{{/sqliteDates}}	If UCase(Left(LTrim(sql), 6)) = "DELETE" Then
		re.Pattern = "foreign key"
		If used Or re.Test(text) Then hv_InUseRefusal = "Other records use this record, so it cannot be deleted. Nothing of the change was saved."
	ElseIf used Then
		hv_InUseRefusal = "Other records use this record's key, so it cannot be changed. Nothing of the change was saved."
	End If
End Function

{{#sqliteDates}}
' True when an UPDATE that SQLite refused for a foreign key was refused for the records that refer
' to the one it changes, not for the record's own references: SQLite's refusal names neither. The
' statement runs again with the check put off to the end of the transaction (the form's, which
' the refusal undoes), and then a record breaks a key, but not the one the statement changed.
Function hv_ReferredTo(cmd)
	Dim re, m, conn, rs, sql, at, skip, i, p, q, probe, id, own, broken
	hv_ReferredTo = False
	sql = cmd.CommandText
	Set re = New RegExp
	re.Pattern = "^\s*UPDATE\s+(""(?:[^""]|"""")+""|\S+)"
	Set m = re.Execute(sql)
	at = InStr(sql, " WHERE ")
	If m.Count = 0 Or at = 0 Then Exit Function
	Set conn = cmd.ActiveConnection
	On Error Resume Next
	' (the changed record: the rowid its WHERE finds, with the parameters after those of its SET)
	skip = Len(Left(sql, at)) - Len(Replace(Left(sql, at), "?", ""))
	Set probe = hv_Command(conn, "SELECT rowid FROM " & m(0).SubMatches(0) & Mid(sql, at))
	For i = skip To cmd.Parameters.Count - 1
		Set p = cmd.Parameters(i)
		Set q = probe.CreateParameter("p" & i, p.Type, p.Direction, p.Size, p.Value)
		q.Precision = p.Precision
		q.NumericScale = p.NumericScale
		probe.Parameters.Append q
	Next
	id = ""
	Set rs = probe.Execute()
	If Not rs.EOF Then id = hv_Str(rs.Fields(0).Value)
	rs.Close
	If Err.Number = 0 And id <> "" Then
		conn.Execute "PRAGMA defer_foreign_keys = ON"
		cmd.Execute
	End If
	If Err.Number = 0 And id <> "" Then
		own = False
		Set rs = conn.Execute("PRAGMA foreign_key_check(" & m(0).SubMatches(0) & ")")
		Do While Not rs.EOF
			If hv_Str(rs.Fields(1).Value) = id Then own = True
			rs.MoveNext
		Loop
		rs.Close
		Set rs = conn.Execute("PRAGMA foreign_key_check")
		broken = Not rs.EOF
		rs.Close
		hv_ReferredTo = (Err.Number = 0 And broken And Not own)
	End If
	Err.Clear
	On Error GoTo 0
End Function
{{/sqliteDates}}
' The writes of one form (a record and its details, the rows of a grid, a selection) in one
' transaction on the page's connection: kept together, or undone together when one of them
' was refused.
Sub hv_BeginWrites(conn)
	hv_WriteFailed = ""
	hv_WriteInUse = False
	conn.BeginTrans
End Sub

Sub hv_EndWrites(conn, errors)
	If hv_Str(errors) = "" And hv_WriteFailed = "" Then conn.CommitTrans Else conn.RollbackTrans
End Sub

' The messages of a write the database refused: the message of each field whose column its text
' names (patterns, messages and duplicate messages in the same order; a column is named quoted,
' bracketed, after its table's name or in a list of columns), then the general one. The values
' the text repeats (a duplicate key's, a failing row's) are no names.
Function hv_RefusedWrite(errors, columns, messages, duplicates)
	Dim j, re, duplicate, t
	hv_RefusedWrite = errors
	If hv_WriteInUse Then
		hv_RefusedWrite = hv_AddErrorOnce(hv_RefusedWrite, hv_WriteFailed)
		Exit Function
	End If
	Set re = New RegExp
	re.IgnoreCase = True
	t = hv_Str(hv_WriteRefusal)
	re.Pattern = "\)=\(.*\) (already exists|is not present|is still referenced)"
	t = re.Replace(t, ") $1")
	re.Pattern = "(Failing row contains|duplicate key value is) \(.*\)"
	t = re.Replace(t, "$1")
	re.Pattern = "Duplicate entry '.*' for key"
	t = re.Replace(t, "Duplicate entry for key")
	re.Pattern = "\bduplicate\b|\bunique\b"
	duplicate = re.Test(t)
	For j = 0 To UBound(columns)
		re.Pattern = "(^|[.""'`(\[]|, )" & columns(j) & "($|[""'`)\],:;\s])"
		If re.Test(t) Then
			If duplicate Then hv_RefusedWrite = hv_AddErrorOnce(hv_RefusedWrite, duplicates(j)) Else hv_RefusedWrite = hv_AddErrorOnce(hv_RefusedWrite, messages(j))
		End If
	Next
	hv_RefusedWrite = hv_AddErrorOnce(hv_RefusedWrite, hv_WriteFailed)
End Function

' True when a text is longer than a column of `size` characters (a character beyond the Basic
' Multilingual Plane, two UTF-16 units, counts once).
Function hv_TooLong(v, size)
	Dim t, re
	t = hv_Str(v)
	hv_TooLong = False
	If Len(t) <= size Then Exit Function
	Set re = New RegExp
	re.Global = True
	re.Pattern = "[\uD800-\uDBFF][\uDC00-\uDFFF]"
	hv_TooLong = (Len(t) - re.Execute(t).Count > size)
End Function

' True when a number has more whole digits than a column of `precision` digits with `scale`
' of them after the separator holds ("" and a text that is no number are no such number).
Function hv_OverPrecision(v, precision, scale)
	Dim t, at
	hv_OverPrecision = False
	If Not hv_InRange(v, 131) Then Exit Function
	t = Replace(hv_DecimalText(v), "-", "")
	at = InStr(t, Mid(CStr(0.5), 2, 1))
	If at > 0 Then t = Left(t, at - 1)
	Do While Left(t, 1) = "0"
		t = Mid(t, 2)
	Loop
	hv_OverPrecision = (Len(t) > precision - scale)
End Function

'#group list
' The address of a record's page for its key values, or `other` while a value is not known.
Function hv_RecordUrl(url, keys, other)
	Dim j, q
	hv_RecordUrl = other
	q = ""
	For j = 0 To UBound(keys)
		If hv_Str(keys(j)) = "" Then Exit Function
		q = q & "&k" & j & "=" & Server.URLEncode(hv_Str(keys(j)))
	Next
	hv_RecordUrl = url & "?" & Mid(q, 2)
End Function

'#group write
' The messages of a list added to another's, each once.
Function hv_AddErrors(errors, more)
	Dim m
	hv_AddErrors = errors
	If hv_Str(more) = "" Then Exit Function
	For Each m In Split(more, vbLf)
		If m <> "" Then hv_AddErrors = hv_AddErrorOnce(hv_AddErrors, m)
	Next
End Function

' True when a value (each value of a multiple one) is one of a lookup's options.
Function hv_InLookup(lk, v, multiple)
	Dim p
	hv_InLookup = True
	If hv_Str(v) = "" Then Exit Function
	If multiple Then
		For Each p In Split(hv_Str(v), ",")
			If Not lk(2).Exists(p) Then hv_InLookup = False
		Next
	Else
		hv_InLookup = lk(2).Exists(hv_Str(v))
	End If
End Function

' Whether an edit keeps the value the record holds already where its lookup does not offer it
' (each part of a multiple value offered or held): a lookup's filter narrows the choices, and a
' stored value it leaves out is saved unchanged. sql reads the field of the record the keys name.
Function hv_KeptValue(conn, mode, keys, sql, types, v, multiple, lk)
	Dim cmd, rs, k, stored, p
	hv_KeptValue = False
	If mode <> "edit" Or UBound(keys) < UBound(types) Then Exit Function
	Set cmd = hv_Command(conn, sql)
	For k = 0 To UBound(types)
		hv_AddParam cmd, types(k), keys(k)
	Next
	Set rs = cmd.Execute()
	stored = ""
	If Not rs.EOF Then stored = hv_Str(rs.Fields(0).Value)
	rs.Close
	If stored = "" Then Exit Function
	If Not multiple Then
		hv_KeptValue = (stored = hv_Str(v))
		Exit Function
	End If
	For Each p In Split(hv_Str(v), ",")
		If p <> "" And Not lk(2).Exists(p) And Not hv_InList(stored, p) Then Exit Function
	Next
	hv_KeptValue = True
End Function
'#group audit
{{#audit}}{{^audit.error}}
' The signed-in user of the audit trail (the session's user name, else the user the web server
' authenticated) and the visitor's address.
Function hv_AuditUser()
	Dim n
	n = hv_Str(Session("hv_UserName"))
	If n = "" Then n = hv_Str(Request.ServerVariables("AUTH_USER"))
	hv_AuditUser = n & " (" & hv_Str(Request.ServerVariables("REMOTE_ADDR")) & ")"
End Function

' The audit trail: one entry per field a table's write routine added, changed or deleted, with
' the time, the page, the user and address, the object, the record's key and the values.
Sub hv_AuditTrail(conn, action, table, keyValue, field, oldValue, newValue)
	Dim hv_a(8)
	hv_a(0) = Now()
	hv_a(1) = Request.ServerVariables("SCRIPT_NAME")
	hv_a(2) = hv_AuditUser()
	hv_a(3) = action
	hv_a(4) = table
	hv_a(5) = field
	hv_a(6) = hv_Str(keyValue)
	hv_a(7) = hv_Str(oldValue)
	hv_a(8) = hv_Str(newValue)
{{#audit.toDatabase}}	Dim cmd
	Set cmd = hv_Command(conn, {{audit.toDatabase.insertVbs}})
{{#audit.toDatabase.params}}	hv_AddParam cmd, {{type}}, {{value}}
{{/audit.toDatabase.params}}	cmd.Execute
{{/audit.toDatabase}}{{#audit.toFile}}	Dim fso, folder, stream, i, s
	Set fso = Server.CreateObject("Scripting.FileSystemObject")
	' The log folder lies below the application root; it is created when missing.
	folder = hv_AppRoot() & {{audit.toFile.folderVbs}}
	hv_CreateFolders fso, folder
	hv_GuardFolder fso, folder, {{closedRulesVbs}}
	s = ""
	For i = 0 To 8
		If i > 0 Then s = s & vbTab
		s = s & Replace(Replace(Replace(hv_Str(hv_a(i)), vbTab, " "), vbCr, " "), vbLf, " ")
	Next
	Set stream = fso.OpenTextFile(fso.BuildPath(folder, "audittrail_" & Year(Now()) & Right("0" & Month(Now()), 2) & Right("0" & Day(Now()), 2) & ".txt"), 8, True, -1)
	stream.WriteLine s
	stream.Close
{{/audit.toFile}}End Sub
{{#audit.toFile}}
' Creates a folder and the folders above it that are missing.
Sub hv_CreateFolders(fso, folder)
	Dim parent
	If fso.FolderExists(folder) Then Exit Sub
	parent = fso.GetParentFolderName(folder)
	If parent <> "" And Not fso.FolderExists(parent) Then hv_CreateFolders fso, parent
	fso.CreateFolder folder
End Sub
{{/audit.toFile}}{{#loginOptions.audit}}
' The audit trail's entry of a sign-in or sign-out, with the login name as its key.
Sub hv_AuditLoginLogout(action, n)
{{#audit.toDatabase}}	Dim conn
	Set conn = hv_OpenConnection()
	hv_AuditTrail conn, action, "", n, "", "", ""
	conn.Close
{{/audit.toDatabase}}{{^audit.toDatabase}}	hv_AuditTrail Empty, action, "", n, "", "", ""
{{/audit.toDatabase}}End Sub
{{/loginOptions.audit}}{{/audit.error}}{{/audit}}%>
'#group core
{{#security}}<%
' A signed-in session belongs to the browser that signed in: it keeps the value of the random
' cookie set at the sign-in, and a request without that cookie (a session ID planted or taken
' from elsewhere) finds the session signed out.
If Session("hv_Status") = "login" Then
	If Len(hv_Str(Session("hv_SignInKey"))) <> 64 Or StrComp(hv_Str(Request.Cookies("hv_signin")), hv_Str(Session("hv_SignInKey")), vbBinaryCompare) <> 0 Then Session.Contents.RemoveAll
End If

' Signs a user in, in a fresh session: nothing of the visitor's earlier session stays. kind is
' "h" for the hard-coded administrator, "u" for an account of the user table; ref is the
' account's reference ("h:", or "u:" and its record's key), to which its state belongs.
Sub hv_SignIn(n, level, kind, ref)
	Dim key, secure
	Session.Contents.RemoveAll
	key = hv_RandomHex()
	Session("hv_SignInKey") = key
	Session("hv_Status") = "login"
	Session("hv_UserName") = n
	Session("hv_UserLevel") = level
	Session("hv_AccountKind") = kind
	Session("hv_UserKey") = ref
	secure = ""
	If LCase(hv_Str(Request.ServerVariables("HTTPS"))) = "on" Then secure = "; Secure"
	Response.AddHeader "Set-Cookie", "hv_signin=" & key & "; Path=/; HttpOnly; SameSite=Lax" & secure
End Sub

{{#security.useTable}}
' A login name whatever its letter case and its blanks around it: the condition on the column
' col, its parameter the name trimmed (the rows it finds are compared by hv_SameNameText).
Function hv_SameName(col)
	hv_SameName = {{security.sameNameVbs}}
End Function

Function hv_SameNameText(a, b)
	hv_SameNameText = (LCase(Trim(hv_Str(a))) = LCase(Trim(hv_Str(b))))
End Function

' A record of the user table from a statement's row: its reference ("u:" and its key's values,
' joined by tabs), its login name, password and level.
Function hv_UserRow(rs)
	Dim ref, j
	ref = ""
	For j = {{security.keyAt}} To {{security.keyLast}}
		If j > {{security.keyAt}} Then ref = ref & vbTab
		ref = ref & hv_Str(rs.Fields(j).Value)
	Next
{{#security.hasLevelField}}	hv_UserRow = Array("u:" & ref, hv_Str(rs.Fields(0).Value), hv_Str(rs.Fields(1).Value), hv_Str(rs.Fields(2).Value))
{{/security.hasLevelField}}{{^security.hasLevelField}}	hv_UserRow = Array("u:" & ref, hv_Str(rs.Fields(0).Value), hv_Str(rs.Fields(1).Value), 0)
{{/security.hasLevelField}}End Function

' The one record of the user table whose login name is the name whatever its letter case;
' Empty when none is, and when several records differ only in case: none of them is reached
' by the name alone.
Function hv_FindUser(n)
	Dim found
	hv_FindUser = Empty
	If hv_NamedUsers(n, found) = 1 Then hv_FindUser = found
End Function

' How many records of the user table have the login name whatever its letter case (found: the
' last of them).
Function hv_NamedUsers(ByVal n, ByRef found)
	Dim conn, cmd, rs
	hv_NamedUsers = 0
	found = Empty
	n = Trim(hv_Str(n))
	If n = "" Then Exit Function
	Set conn = hv_OpenConnection()
	Set cmd = hv_Command(conn, {{security.userByNameVbs}})
	hv_AddParam cmd, 202, n
	Set rs = cmd.Execute()
	Do While Not rs.EOF
		If hv_SameNameText(rs.Fields(0).Value, n) Then
			hv_NamedUsers = hv_NamedUsers + 1
			found = hv_UserRow(rs)
		End If
		rs.MoveNext
	Loop
	rs.Close
	conn.Close
End Function

' Adds the key's values of a reference to a command; false when it is no reference of a record.
Function hv_UserKeyParams(cmd, ref)
	Dim parts
	hv_UserKeyParams = False
	If Left(hv_Str(ref), 2) <> "u:" Then Exit Function
	parts = Split(Mid(ref, 3), vbTab)
	If UBound(parts) <> {{security.keyCountLess1}} Then Exit Function
{{#security.keyParams}}	hv_AddParam cmd, {{type}}, parts({{j}})
{{/security.keyParams}}	hv_UserKeyParams = True
End Function

' The record a reference names; Empty when the user table no longer holds it.
Function hv_UserByRef(ref)
	Dim conn, cmd, rs
	hv_UserByRef = Empty
	Set conn = hv_OpenConnection()
	Set cmd = hv_Command(conn, {{security.userByKeyVbs}})
	If hv_UserKeyParams(cmd, ref) Then
		Set rs = cmd.Execute()
		If Not rs.EOF Then hv_UserByRef = hv_UserRow(rs)
		rs.Close
	End If
	conn.Close
End Function

' The signed-in user of the user table as the table holds the record now, read once a request:
' a user whose record is gone is signed out, and the level is the record's own.
Dim hv_signedInRead: hv_signedInRead = False
Sub hv_ReadSignedIn()
	Dim row
	If hv_signedInRead Then Exit Sub
	hv_signedInRead = True
	If Session("hv_Status") <> "login" Or hv_Str(Session("hv_AccountKind")) <> "u" Then Exit Sub
	row = hv_UserByRef(Session("hv_UserKey"))
	If IsEmpty(row) Then
		Session.Contents.RemoveAll
		Exit Sub
	End If
	Session("hv_UserName") = row(1)
	Session("hv_UserLevel") = row(3)
End Sub
{{/security.useTable}}
' The signed-in user's level: -1 for the administrator, -2 when nobody is signed in.
Function hv_UserLevelId()
	hv_UserLevelId = -2
	If Session("hv_Status") <> "login" Then Exit Function
{{#security.useTable}}	hv_ReadSignedIn
	If Session("hv_Status") <> "login" Then Exit Function
{{/security.useTable}}{{#account.session}}	' A session reset, signed out elsewhere or idle too long signs the user out here.
	If Not hv_SessionOpen() Then
		Session.Contents.RemoveAll
		Exit Function
	End If
{{/account.session}}	hv_UserLevelId = 0
	If IsNumeric(Session("hv_UserLevel")) And hv_Str(Session("hv_UserLevel")) <> "" Then hv_UserLevelId = CLng(Session("hv_UserLevel"))
End Function

' The mask of a level in "id:mask;id:mask" (0 when the level is not listed).
Function hv_StaticPermission(masks, id)
	Dim item, parts
	hv_StaticPermission = 0
	For Each item In Split(masks, ";")
		parts = Split(item, ":")
		If UBound(parts) = 1 Then
			If CLng(parts(0)) = id Then hv_StaticPermission = CLng(parts(1))
		End If
	Next
End Function

' The permission mask of the signed-in user's level on an object.
Function hv_Permission(tableName, masks)
	Dim id
	id = hv_UserLevelId()
	hv_Permission = hv_StaticPermission(masks, id)
	If id = -1 Then Exit Function
{{#security.hasLevelField}}{{#security.dynamic}}	Dim conn, cmd, rs
	Set conn = hv_OpenConnection()
	Set cmd = hv_Command(conn, {{security.permissionSqlVbs}})
	hv_AddParam cmd, 3, id
	hv_AddParam cmd, 202, {{security.projectIdVbs}} & tableName
	Set rs = cmd.Execute()
	hv_Permission = 0
	If Not rs.EOF Then
		If IsNumeric(rs.Fields(0).Value) Then hv_Permission = CLng(rs.Fields(0).Value)
	End If
	rs.Close
	conn.Close
{{/security.dynamic}}{{/security.hasLevelField}}{{^security.hasLevelField}}	' Without user levels every signed-in user may do everything.
	If id <> -2 Then hv_Permission = 111
{{/security.hasLevelField}}End Function

' Ends the page unless the signed-in user (or the anonymous visitor) has the page's permission
' on the object; a visitor who is not signed in is sent to the login page.
Sub hv_RequirePermission(bit, tableName, masks)
{{#account.expiry}}	If Session("hv_PasswordExpired") = True Then Response.Redirect hv_PageToDest & "changepwd.asp?expired=1"
{{/account.expiry}}	If (hv_Permission(tableName, masks) And bit) <> 0 Then Exit Sub
	If hv_UserLevelId() = -2 Then
		Response.Redirect hv_PageToDest & "login.asp?return=" & Server.URLEncode(Request.ServerVariables("URL"))
	End If
	Response.Status = "403 Forbidden"
	Response.Write "<p class=""hv-message"">You do not have permission to use this page.</p>"
	Response.End
End Sub

{{#owner}}
'#group owner
' The signed-in user's ID (the user table's user ID field) and parent user ID, kept in the
' session from the sign-in.
Sub hv_StoreUserIds(ref)
	Dim conn, cmd, rs
	Session("hv_UserID") = ""
	Session("hv_ParentUserID") = ""
	Set conn = hv_OpenConnection()
	Set cmd = hv_Command(conn, {{owner.idsSqlVbs}})
	If hv_UserKeyParams(cmd, ref) Then
		Set rs = cmd.Execute()
		If Not rs.EOF Then
			Session("hv_UserID") = hv_Str(rs.Fields(0).Value)
{{#owner.parent}}			Session("hv_ParentUserID") = hv_Str(rs.Fields(1).Value)
{{/owner.parent}}		End If
		rs.Close
	End If
	conn.Close
End Sub

' The signed-in user's ID ("" for none); read from the user table once per session.
Function hv_UserId()
	hv_UserId = ""
	If Session("hv_Status") <> "login" Then Exit Function
	If IsEmpty(Session("hv_UserID")) Then hv_StoreUserIds Session("hv_UserKey")
	hv_UserId = hv_Str(Session("hv_UserID"))
End Function

' True when a right is kept to the user's own records: for anybody but the administrator, on a
' right that the object's mask of rights on every record does not give.
Function hv_OwnerLimited(viewAll, bit)
	hv_OwnerLimited = (hv_UserLevelId() <> -1 And (viewAll And bit) = 0)
End Function

' The condition of the user's records on the owner column (their own ID{{#owner.parent}} or a child
' user's{{/owner.parent}}): Array(its text, its values' types, its values); "" where the right is
' not limited. A user without an ID owns nothing.
Function hv_OwnerParts(col, adoType, viewAll, bit)
	Dim id
	hv_OwnerParts = Array("", Array(), Array())
	If Not hv_OwnerLimited(viewAll, bit) Then Exit Function
	id = hv_UserId()
	If id = "" Then
		hv_OwnerParts = Array("1 = 0", Array(), Array())
		Exit Function
	End If
{{#owner.parent}}	hv_OwnerParts = Array("(" & col & " = ? OR " & col & {{owner.parent.childrenSqlVbs}} & ")", Array(adoType, adoType), Array(id, id))
{{/owner.parent}}{{^owner.parent}}	hv_OwnerParts = Array(col & " = ?", Array(adoType), Array(id))
{{/owner.parent}}End Function

' The same condition with its values added to the command.
Function hv_OwnerWhere(cmd, col, adoType, viewAll, bit)
	Dim o, types, values, k
	o = hv_OwnerParts(col, adoType, viewAll, bit)
	types = o(1)
	values = o(2)
	For k = 0 To UBound(values)
		hv_AddParam cmd, types(k), values(k)
	Next
	hv_OwnerWhere = o(0)
End Function

' The same condition to append to a command whose text ends in its WHERE condition.
Function hv_OwnerAnd(cmd, col, adoType, viewAll, bit)
	hv_OwnerAnd = hv_OwnerWhere(cmd, col, adoType, viewAll, bit)
	If hv_OwnerAnd <> "" Then hv_OwnerAnd = " AND (" & hv_OwnerAnd & ")"
End Function

' A command of an SQL text that keeps the owner condition's place: the user's records only,
' the condition's values bound first.
Function hv_OwnedCommand(conn, sql, col, adoType, viewAll, bit)
	Dim cmd
	Set cmd = hv_Command(conn, "")
	cmd.CommandText = hv_OwnerPlaced(sql, hv_OwnerWhere(cmd, col, adoType, viewAll, bit))
	Set hv_OwnedCommand = cmd
End Function

' An SQL text with the owner condition in the place it keeps for it (every record where the
' right is not limited).
Function hv_OwnerPlaced(sql, ByVal cond)
	If cond = "" Then cond = "1 = 1"
	hv_OwnerPlaced = Replace(sql, "{hv_owner}", "(" & cond & ")")
End Function

' The owner conditions of the labels of lookups into tables with an owner field that a list
' searches and sorts by: each Array(owner column, its type, the mask of rights on every record,
' the right), numbered as the places "{hv_owner:<n>}" of the labels' SQL name them.
Dim hv_ownerPlaces
hv_ownerPlaces = Array()

' An SQL text with the owner condition of each of its places "{hv_owner:<n>}" put in, from the
' first on, their values added to the command in that order (every record where the right is
' not limited).
Function hv_OwnerFill(cmd, ByVal text)
	Dim at, e, k, o, c, j, types, values
	at = InStr(text, "{hv_owner:")
	Do While at > 0
		e = InStr(at, text, "}")
		k = CLng(Mid(text, at + 10, e - at - 10))
		o = hv_OwnerParts(hv_ownerPlaces(k)(0), hv_ownerPlaces(k)(1), hv_ownerPlaces(k)(2), hv_ownerPlaces(k)(3))
		types = o(1)
		values = o(2)
		For j = 0 To UBound(values)
			hv_AddParam cmd, types(j), values(j)
		Next
		If o(0) = "" Then c = "(1 = 1)" Else c = "(" & o(0) & ")"
		text = Left(text, at - 1) & c & Mid(text, e + 1)
		at = InStr(at + Len(c), text, "{hv_owner:")
	Loop
	hv_OwnerFill = text
End Function

' A lookup's rows (as hv_LookupRows) from a table with an owner field: the records the user
' may list, the condition put in the place its SQL keeps for it.
Function hv_OwnedLookupRows(conn, sql, displayCount, col, adoType, viewAll, bit)
	Dim cmd, rs, rows, d, r
	Set cmd = hv_OwnedCommand(conn, sql, col, adoType, viewAll, bit)
	Set d = Server.CreateObject("Scripting.Dictionary")
	Set rs = cmd.Execute()
	If rs.EOF Then rows = Empty Else rows = rs.GetRows()
	rs.Close
	If Not IsEmpty(rows) Then
		For r = 0 To UBound(rows, 2)
			If Not d.Exists(hv_Str(rows(0, r))) Then d.Add hv_Str(rows(0, r)), hv_RowLabel(rows, r, displayCount)
		Next
	End If
	hv_OwnedLookupRows = Array(displayCount, rows, d)
End Function

' hv_LookupProbe of a lookup table with an owner field: among the records the user may list.
Function hv_OwnedLookupProbe(conn, probe, kind, limit, col, adoType, viewAll, bit)
	hv_OwnedLookupProbe = hv_ProbeOf(hv_OwnedCommand(conn, probe, col, adoType, viewAll, bit), kind, limit)
End Function

' hv_BoundedLookupRows of a lookup table with an owner field: among the records the user may list.
Function hv_OwnedBoundedLookupRows(conn, probe, sql, displayCount, kind, limit, col, adoType, viewAll, bit)
	If hv_OwnedLookupProbe(conn, probe, kind, limit, col, adoType, viewAll, bit) Then
		hv_OwnedBoundedLookupRows = hv_NoLookupRows(displayCount)
	Else
		hv_OwnedBoundedLookupRows = hv_OwnedLookupRows(conn, sql, displayCount, col, adoType, viewAll, bit)
	End If
End Function

' hv_LookupPage of a lookup table with an owner field: the user's records among them, the owner's
' values bound before the parents'.
Function hv_OwnedLookupPage(conn, sql, displayCount, types, values, cols, text, kind, first, count, col, adoType, viewAll, bit)
	hv_OwnedLookupPage = hv_LookupPageOf(hv_OwnedCommand(conn, sql, col, adoType, viewAll, bit), displayCount, types, values, cols, text, kind, first, count)
End Function

' A lookup's rows for the given link values only (as hv_ValuesLookupRows) from a table with an
' owner field: the user's records among them, the condition put in the place its SQL keeps for it.
Function hv_OwnedValuesLookupRows(conn, head, tail, displayCount, adoType, values, col, ownerType, viewAll, bit)
	Dim o
	o = hv_OwnerParts(col, ownerType, viewAll, bit)
	hv_OwnedValuesLookupRows = hv_ValuesLookupRows(conn, hv_OwnerPlaced(head, o(0)), tail, displayCount, o(1), o(2), adoType, values)
End Function

' The rows of a lookup that follows parent fields (as hv_FilteredLookupRows) from a table with an
' owner field: the user's records among them, the owner's values bound before the parents'.
Function hv_OwnedFilteredLookupRows(conn, sql, displayCount, types, values, col, adoType, viewAll, bit)
	Dim cmd, rs, rows, d, r, k
	Set d = Server.CreateObject("Scripting.Dictionary")
	rows = Empty
	hv_OwnedFilteredLookupRows = Array(displayCount, rows, d)
	For k = 0 To UBound(values)
		If hv_Str(values(k)) = "" Then Exit Function
	Next
	Set cmd = hv_OwnedCommand(conn, sql, col, adoType, viewAll, bit)
	For k = 0 To UBound(values)
		hv_AddParam cmd, types(k), values(k)
	Next
	Set rs = cmd.Execute()
	If Not rs.EOF Then rows = rs.GetRows()
	rs.Close
	If Not IsEmpty(rows) Then
		For r = 0 To UBound(rows, 2)
			If Not d.Exists(hv_Str(rows(0, r))) Then d.Add hv_Str(rows(0, r)), hv_RowLabel(rows, r, displayCount)
		Next
	End If
	hv_OwnedFilteredLookupRows = Array(displayCount, rows, d)
End Function

' The count of the user's records: "SELECT COUNT(*) ... WHERE ..." with its values.
Function hv_OwnedCount(conn, sql, types, values, col, adoType, viewAll, bit)
	Dim cmd, i
	Set cmd = hv_Command(conn, "")
	For i = 0 To UBound(types)
		hv_AddParam cmd, types(i), values(i)
	Next
	cmd.CommandText = sql & hv_OwnerAnd(cmd, col, adoType, viewAll, bit)
	hv_OwnedCount = hv_Count(cmd)
End Function

' True when the user may use the right on the record that the keys name: "SELECT COUNT(*) ...
' WHERE <keys>" with the key values, narrowed to the user's records.
Function hv_OwnsRecord(sql, types, values, col, adoType, viewAll, bit)
	Dim conn, cmd, i
	hv_OwnsRecord = True
	If Not hv_OwnerLimited(viewAll, bit) Then Exit Function
	Set conn = hv_OpenConnection()
	Set cmd = hv_Command(conn, "")
	For i = 0 To UBound(types)
		hv_AddParam cmd, types(i), values(i)
	Next
	cmd.CommandText = sql & hv_OwnerAnd(cmd, col, adoType, viewAll, bit)
	hv_OwnsRecord = (hv_Count(cmd) > 0)
	conn.Close
End Function

{{#extras.recordPager}}' The query string of the previous or next record the user may open ("" when none): the SQL
' up to its ORDER BY, narrowed to the user's records, then ordered.
Function hv_OwnedNeighbour(conn, sql, orderBy, types, values, col, adoType, viewAll, bit)
	Dim cmd, rs, i, s
	Set cmd = hv_Command(conn, "")
	For i = 0 To UBound(types)
		hv_AddParam cmd, types(i), values(i)
	Next
	cmd.CommandText = sql & hv_OwnerAnd(cmd, col, adoType, viewAll, bit) & orderBy
	Set rs = cmd.Execute()
	s = ""
	If Not rs.EOF Then
		For i = 0 To rs.Fields.Count - 1
			If i > 0 Then s = s & "&"
			s = s & "k" & i & "=" & Server.URLEncode(hv_Str(rs.Fields(i).Value))
		Next
	End If
	rs.Close
	hv_OwnedNeighbour = s
End Function

{{/extras.recordPager}}' Ends a record page whose record is not the user's.
Sub hv_NotOwned()
	Response.Clear
	Response.Status = "403 Forbidden"
	Response.Write "<p class=""hv-message"">You do not have permission to use this page.</p>"
	Response.End
End Sub

' The owner of a new record: the posted value for the administrator, the user's ID for anybody else.
Function hv_OwnerValue(v)
	If hv_UserLevelId() = -1 Then hv_OwnerValue = v Else hv_OwnerValue = hv_UserId()
End Function

{{/owner}}
'#group login
' The MD5 hash of a text (UTF-8) as lower-case hexadecimal: the form the user table keeps
' hashed passwords in, and that of the tokens the site keeps.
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

' A page to return to after the login: a path on this site only ("/..." but never "//host/...",
' no "\", no scheme, no control character), else the start page.
Function hv_ReturnUrl(ByVal v)
	hv_ReturnUrl = hv_PageToDest & "default.asp"
	v = hv_Str(v)
	If v = "" Then Exit Function
	If Left(v, 1) <> "/" Or Left(v, 2) = "//" Or InStr(v, "\") > 0 Or InStr(v, ":") > 0 Then Exit Function
	If hv_Match(v, "[\x00-\x1F\x7F]") Then Exit Function
	hv_ReturnUrl = v
End Function
%>
{{/security}}{{extraFunctions}}{{tableFunctionsText}}
'#group core
{{#serverGlobalCode}}<%
{{serverGlobalCode}}
%>
{{/serverGlobalCode}}{{#events.globalEventsVbs}}<%
{{events.globalEventsVbs}}%>
{{/events.globalEventsVbs}}
'#group upload
{{#deleteUploads}}<%
' Removes a file the site stored in an upload folder: only a plain file name is taken, and only
' from that folder below the application root; a file that is gone already is no error.
Sub hv_DeleteUpload(folder, name)
	Dim fso, n, path
	n = hv_Str(name)
	If n = "" Or InStr(n, "/") > 0 Or InStr(n, "\") > 0 Or InStr(n, ":") > 0 Or InStr(n, "..") > 0 Then Exit Sub
	If LCase(n) = "web.config" Or Left(n, 1) = "." Then Exit Sub
	folder = Replace(hv_Str(folder), "\", "/")
	If InStr(folder, "..") > 0 Or InStr(folder, ":") > 0 Or Left(folder, 1) = "/" Then Exit Sub
	If folder <> "" And Right(folder, 1) <> "/" Then folder = folder & "/"
	Set fso = Server.CreateObject("Scripting.FileSystemObject")
	path = fso.BuildPath(hv_UploadFolderPath(folder), n)
	If fso.FileExists(path) Then fso.DeleteFile path
End Sub
%>
{{/deleteUploads}}