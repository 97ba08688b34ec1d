<%
' Common functions of the site.

' The physical folder of the application root, ending with "\".
Function hv_AppRoot()
	hv_AppRoot = {{appRootExpr}}
	If Right(hv_AppRoot, 1) <> "\" Then hv_AppRoot = hv_AppRoot & "\"
End Function

' The physical path of a path relative to the site's folder.
Function hv_ServerMapPath(p)
	hv_ServerMapPath = Server.MapPath(hv_PageToDest & p)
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

'" checked" for a true value.
Function hv_Checked(v)
	hv_Checked = ""
	If hv_Str(v) <> "" Then
		If CBool(v) Then hv_Checked = " checked"
	End If
End Function

' A whole number of at least 1 from a request value, else the default.
Function hv_PositiveInt(v, d)
	hv_PositiveInt = d
	If IsNumeric(v) And hv_Str(v) <> "" Then
		If CDbl(v) >= 1 And CDbl(v) < 2147483647 Then hv_PositiveInt = CLng(Fix(CDbl(v)))
	End If
End Function

Function hv_AndWhere(w, c)
	If w = "" Then
		hv_AndWhere = c
	Else
		hv_AndWhere = w & " AND " & c
	End If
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

' Appends a parameter of the field's ADO type; an empty value is Null. Values are always
' passed as parameters, never joined into the SQL text.
Sub hv_AddParam(cmd, adoType, v)
	Dim t, size
	If IsNull(v) Or IsEmpty(v) Then
		v = Null
	ElseIf hv_Str(v) = "" Then
		v = Null
	End If
	size = 0
	Select Case adoType
	Case 2, 3, 16, 17, 18
		t = 3
		If Not IsNull(v) Then
			If IsNumeric(v) Then v = CLng(v) Else v = Null
		End If
	Case 4, 5, 6, 14, 19, 20, 21, 131, 139
		t = 5
		If Not IsNull(v) Then
			If IsNumeric(v) Then v = CDbl(v) Else v = Null
		End If
	Case 11
		t = 11
		If Not IsNull(v) Then v = (v = "1" Or LCase(v) = "true" Or LCase(v) = "on")
	Case 7, 133, 134, 135
		t = 7
		If Not IsNull(v) Then
			If IsDate(v) Then v = CDate(v) Else v = Null
		End If
	Case Else
		t = 202
		size = Len(hv_Str(v))
		If size < 1 Then size = 1
	End Select
	cmd.Parameters.Append cmd.CreateParameter("p" & cmd.Parameters.Count, t, 1, size, v)
End Sub

' A new command on the connection with the SQL text.
Function hv_Command(conn, sql)
	Dim cmd
	Set cmd = Server.CreateObject("ADODB.Command")
	Set cmd.ActiveConnection = conn
	cmd.CommandText = sql
	Set hv_Command = cmd
End Function
%>
