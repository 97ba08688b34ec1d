' Stand-ins for the web server's objects (Request, Response, Server, Session, Application) and
' for ADO, under the test engine. The work is done by the JScript host (hvtHost, run.js); the
' database and the file system are reached through the test harness.

Dim hvt_Optional
Dim hvt_ConnectionUsed

' A database error of a statement the harness marked (hvt_DbDefer): kept here, and raised by
' the page's own line after the call, so that the error is told at the page's line as the web
' server tells it, not at the stand-in's.
Dim hvt_DbDeferred, hvt_DbPending, hvt_DbNumber
hvt_DbDeferred = False
hvt_DbPending = ""
hvt_DbNumber = &H80004005
Sub hvt_DbDefer()
	hvt_DbDeferred = True
	hvt_DbPending = ""
	hvt_DbNumber = &H80004005
End Sub
Function hvt_DbFailed()
	hvt_DbDeferred = False
	hvt_DbFailed = (hvt_DbPending <> "")
End Function
Function hvt_DbTake()
	hvt_DbTake = hvt_DbPending
	hvt_DbPending = ""
End Function

Function hvt_DateText(d)
	hvt_DateText = Year(d) & "-" & Right("0" & Month(d), 2) & "-" & Right("0" & Day(d), 2) & " " & _
		Right("0" & Hour(d), 2) & ":" & Right("0" & Minute(d), 2) & ":" & Right("0" & Second(d), 2)
End Function

Function hvt_TextDate(t)
	Dim p
	p = Split(Replace(Replace(t, "T", " "), ".", " "), " ")
	Dim d: d = Split(p(0), "-")
	hvt_TextDate = DateSerial(CInt(d(0)), CInt(d(1)), CInt(d(2)))
	If UBound(p) >= 1 Then
		Dim tm: tm = Split(p(1), ":")
		If UBound(tm) >= 2 Then hvt_TextDate = hvt_TextDate + TimeSerial(CInt(tm(0)), CInt(tm(1)), CInt(tm(2)))
	End If
End Function

' What the test engine lacks of the language, as the Windows engine does it.
Function Join(list, delimiter)
	Dim i, s
	s = ""
	For i = LBound(list) To UBound(list)
		If i > LBound(list) Then s = s & delimiter
		s = s & list(i)
	Next
	Join = s
End Function

Function Sign(n)
	If IsNull(n) Then Err.Raise 94
	If CDbl(n) > 0 Then
		Sign = CInt(1)
	ElseIf CDbl(n) < 0 Then
		Sign = CInt(-1)
	Else
		Sign = CInt(0)
	End If
End Function

Function AscW(s)
	AscW = hvtHost.AscW(s)
End Function

Function ChrW(n)
	ChrW = hvtHost.ChrW(n)
End Function

Function Eval(e)
	Eval = hvtHost.Eval(e)
End Function

Function Escape(s)
	Escape = hvtHost.Escape(s)
End Function

Function Unescape(s)
	Unescape = hvtHost.Unescape(s)
End Function

Function LenB(s)
	LenB = hvtHost.LenB(s)
End Function

Function MidB(s, start, n)
	MidB = hvtHost.MidB(s, start, n)
End Function

Function AscB(s)
	AscB = hvtHost.AscB(s)
End Function

Function ChrB(n)
	ChrB = hvtHost.ChrB(n)
End Function

' A date, or text the Windows engine reads as one (numbers are not dates).
Function IsDate(v)
	If VarType(v) = vbDate Then
		IsDate = True
		Exit Function
	End If
	IsDate = False
	If VarType(v) <> vbString Then Exit Function
	If IsNumeric(v) Or Trim(v) = "" Then Exit Function
	Dim d
	On Error Resume Next
	d = CDate(v)
	IsDate = (Err.Number = 0)
	Err.Clear
End Function

Function DateValue(v)
	Dim d: d = CDate(v)
	DateValue = DateSerial(Year(d), Month(d), Day(d))
End Function

Function TimeValue(v)
	Dim d: d = CDate(v)
	TimeValue = TimeSerial(Hour(d), Minute(d), Second(d))
End Function

Function DateDiff(interval, d1, d2)
	Dim a, b
	a = CDate(d1)
	b = CDate(d2)
	Select Case LCase(interval)
	Case "yyyy": DateDiff = Year(b) - Year(a)
	Case "q": DateDiff = (Year(b) * 4 + (Month(b) - 1) \ 3) - (Year(a) * 4 + (Month(a) - 1) \ 3)
	Case "m": DateDiff = (Year(b) * 12 + Month(b)) - (Year(a) * 12 + Month(a))
	Case "y", "d": DateDiff = Fix(CDbl(DateSerial(Year(b), Month(b), Day(b))) - CDbl(DateSerial(Year(a), Month(a), Day(a))))
	Case "w": DateDiff = Fix((CDbl(b) - CDbl(a)) / 7)
	Case "ww": DateDiff = Fix((CDbl(b - Weekday(b) + 1) - CDbl(a - Weekday(a) + 1)) / 7)
	Case "h": DateDiff = Fix(Round((CDbl(b) - CDbl(a)) * 86400) / 3600)
	Case "n": DateDiff = Fix(Round((CDbl(b) - CDbl(a)) * 86400) / 60)
	Case "s": DateDiff = Round((CDbl(b) - CDbl(a)) * 86400)
	Case Else: Err.Raise 5
	End Select
End Function

Function DatePart(interval, d)
	DatePart = hvtHost.Missing("DatePart")
End Function

Function Filter(list, value)
	Filter = hvtHost.Missing("Filter")
End Function

' ---- Request
Class hvt_List
	Private m_kind
	Private m_key
	Public Sub Init(kind, key)
		m_kind = kind
		m_key = key
	End Sub
	Public Default Property Get Value()
		Value = hvtHost.Value(m_kind, m_key)
	End Property
	Public Property Get Count()
		Count = hvtHost.Count(m_kind, m_key)
	End Property
	Public Property Get Item(i)
		Item = hvtHost.Item(m_kind, m_key, i)
	End Property
End Class

Function hvt_NewList(kind, key)
	Dim l
	Set l = New hvt_List
	l.Init kind, key
	Set hvt_NewList = l
End Function

Class hvt_Request
	Public Property Get QueryString(k)
		Set QueryString = hvt_NewList("q", k)
	End Property
	Public Property Get Form(k)
		Set Form = hvt_NewList("f", k)
	End Property
	Public Property Get Cookies(k)
		Cookies = hvtHost.Value("c", k) & ""
	End Property
	Public Property Get ServerVariables(k)
		ServerVariables = hvtHost.Value("s", k) & ""
	End Property
	Public Default Property Get Item(k)
		Item = hvtHost.RequestItem(k)
	End Property
	Public Property Get TotalBytes()
		TotalBytes = hvtHost.TotalBytes()
	End Property
	Public Function BinaryRead(n)
		BinaryRead = hvtHost.BinaryRead(n)
	End Function
End Class

' ---- Response
Class hvt_Cookie
	Public Name
	Public Expires
	Public Path
	Public Domain
	Public Secure
	Public HttpOnly
	Public Property Let Item(k, v)
		hvtHost.SetCookie Name, k, v
	End Property
End Class

Class hvt_Response
	Public ContentType
	Public Charset
	Public CodePage
	Public LCID
	Public Expires
	Public ExpiresAbsolute
	Public CacheControl
	Public Buffer
	Public Status
	Private m_cookies
	Private m_host
	Private Sub Class_Initialize()
		Set m_host = hvtHost
		ContentType = "text/html"
		Buffer = True
		Status = "200 OK"
		Set m_cookies = Server_Dictionary()
	End Sub
	' Every name the engine resolves outside the class walks all of the page's own (Wine's engine
	' looks names up one by one): text, what a page writes most, is handed on by the class's own
	' reference to the host, anything else converted here.
	Public Sub Write(v)
		If m_host.WriteText(v) Then Exit Sub
		Dim s
		If IsObject(v) Then s = v Else s = v
		If IsNull(s) Or IsEmpty(s) Then Exit Sub
		hvtHost.Write CStr(s)
	End Sub
	Public Sub BinaryWrite(b)
		hvtHost.Write hvtHost.BytesText(b, "iso-8859-1")
	End Sub
	Public Sub Clear()
		hvtHost.Clear
	End Sub
	Public Sub Flush()
		hvtHost.Flush
	End Sub
	' "Response.End": End is a word of the language, so the harness calls this one.
	Public Sub hvt_End()
		hvtHost.End
		Err.Raise 32101, "hvt_end", "the page ended"
	End Sub
	Public Sub Redirect(url)
		If Not hvtHost.Ended() Then Status = "302 Object moved"
		hvtHost.Redirect url
		hvt_End
	End Sub
	Public Sub AddHeader(n, v)
		hvtHost.AddHeader n, v
	End Sub
	Public Sub AppendToLog(s)
	End Sub
	Public Property Get Cookies(k)
		If Not m_cookies.Exists(LCase(k)) Then
			Dim c
			Set c = New hvt_Cookie
			c.Name = k
			m_cookies.Add LCase(k), c
		End If
		Set Cookies = m_cookies(LCase(k))
	End Property
	Public Property Let Cookies(k, v)
		hvtHost.SetCookie k, "", v
		Dim c
		Set c = Cookies(k)
	End Property
	Public Sub hvt_Finish()
		Dim k, c
		For Each k In m_cookies.Keys
			Set c = m_cookies(k)
			If Not IsEmpty(c.Expires) Then hvtHost.SetCookie c.Name, "expires", hvt_DateText(c.Expires)
		Next
		hvtHost.SetStatus Status
	End Sub
End Class

' ---- Session and Application
Class hvt_Session
	Public Timeout
	Public CodePage
	Private m_lcid
	Public Default Property Get Item(k)
		Dim d
		d = hvtHost.SessionDate(k)
		If d <> "" Then
			Item = hvt_TextDate(d)
		Else
			Item = hvtHost.SessionGet(k)
		End If
	End Property
	Public Property Let Item(k, v)
		If IsObject(v) Then Err.Raise 5, "Session", "the test harness keeps no objects in the session"
		hvtHost.SessionSet k, v
	End Property
	Public Property Get Contents()
		Set Contents = Me
	End Property
	Public Sub Remove(k)
		hvtHost.SessionRemove k
	End Sub
	Public Sub RemoveAll()
		hvtHost.SessionClear
	End Sub
	Public Sub Abandon()
		hvtHost.SessionAbandon
	End Sub
	Public Property Get SessionID()
		SessionID = hvtHost.SessionId()
	End Property
	Public Property Get LCID()
		LCID = m_lcid
	End Property
	Public Property Let LCID(v)
		m_lcid = v
	End Property
	Private Sub Class_Initialize()
		Timeout = 20
		m_lcid = 1033
	End Sub
End Class

Class hvt_Application
	Public Default Property Get Item(k)
		Item = hvtHost.AppGet(k)
	End Property
	Public Property Let Item(k, v)
		hvtHost.AppSet k, v
	End Property
	Public Property Get Contents()
		Set Contents = Me
	End Property
	Public Sub Remove(k)
		hvtHost.AppRemove k
	End Sub
	Public Sub Lock()
	End Sub
	Public Sub UnLock()
	End Sub
End Class

' ---- Server
Function Server_Dictionary()
	Set Server_Dictionary = CreateObject("Scripting.Dictionary")
End Function

Class hvt_Server
	Public ScriptTimeout
	Private Sub Class_Initialize()
		' (the web server's default time limit of a page)
		ScriptTimeout = 90
	End Sub
	Public Function HTMLEncode(v)
		Dim s, i, c, out, n
		s = v & ""
		out = ""
		For i = 1 To Len(s)
			c = Mid(s, i, 1)
			n = hvtHost.AscW(c)
			If c = "<" Then
				out = out & "&lt;"
			ElseIf c = ">" Then
				out = out & "&gt;"
			ElseIf c = "&" Then
				out = out & "&amp;"
			ElseIf c = """" Then
				out = out & "&quot;"
			ElseIf n >= 160 And n <= 255 Then
				out = out & "&#" & n & ";"
			Else
				out = out & c
			End If
		Next
		HTMLEncode = out
	End Function
	Public Function URLEncode(v)
		URLEncode = hvtHost.UrlEncode(v & "")
	End Function
	Public Function MapPath(p)
		Dim v, page
		v = Replace(p & "", "\", "/")
		If Left(v, 1) <> "/" Then
			page = hvtHost.PagePath()
			v = Left(page, InStrRev(page, "/")) & v
		End If
		' ".." and "." parts
		Dim parts, outParts, i, n
		parts = Split(v, "/")
		ReDim outParts(UBound(parts))
		n = -1
		For i = 0 To UBound(parts)
			If parts(i) = ".." Then
				If n < 0 Then Err.Raise 5, "Server.MapPath", "The '..' characters are not allowed in the Path parameter for the MapPath method."
				n = n - 1
			ElseIf parts(i) <> "." And parts(i) <> "" Then
				n = n + 1
				outParts(n) = parts(i)
			End If
		Next
		v = ""
		For i = 0 To n
			v = v & "/" & outParts(i)
		Next
		MapPath = hvtHost.PhysicalPath(v)
	End Function
	Public Function CreateObject(progId)
		Select Case LCase(progId)
		Case "adodb.connection": Set CreateObject = New hvt_Connection
		Case "adodb.command": Set CreateObject = New hvt_Command
		Case "adodb.recordset": Set CreateObject = New hvt_Recordset
		Case "adodb.stream": Set CreateObject = New hvt_Stream
		Case "cdo.message": Set CreateObject = hvtHost.NewMail()
		Case "system.text.utf8encoding": Set CreateObject = New hvt_Utf8Encoding
		Case "system.security.cryptography.md5cryptoserviceprovider": Set CreateObject = New hvt_Md5
		Case "scriptlet.typelib": Set CreateObject = New hvt_TypeLib
		Case "scripting.filesystemobject": Set CreateObject = hvtHost.FileSystem()
		Case Else: Set CreateObject = Server_CreateObject(progId)
		End Select
	End Function
	Public Function GetLastError()
		Set GetLastError = Nothing
	End Function
End Class

Function Server_CreateObject(progId)
	Set Server_CreateObject = CreateObject(progId)
End Function

' ---- ADO
' An entry of a connection's Errors: what the driver reported.
Class hvt_Error
	Public Number
	Public Description
	Public Source
	Public SQLState
	Public NativeError
	Public HelpFile
	Public HelpContext
End Class

' A connection's Errors. As ADO's: a statement the driver ran with diagnostics (a warning beside
' its success) puts them in place of those before; one without leaves them as they were, so a
' page clears them before the statement it asks about.
Class hvt_Errors
	Private m_items
	Private Sub Class_Initialize()
		Set m_items = CreateObject("Scripting.Dictionary")
	End Sub
	Public Property Get Count()
		Count = m_items.Count
	End Property
	Public Default Property Get Item(i)
		If i >= 0 And i < m_items.Count Then
			Set Item = m_items("e" & CLng(i))
			Exit Property
		End If
		Err.Raise 3265, "ADODB.Errors", "Item cannot be found in the collection corresponding to the requested name or ordinal."
	End Property
	Public Sub Clear()
		m_items.RemoveAll
	End Sub
	Public Sub Refresh()
	End Sub
	Public Sub hvt_Take(id)
		Dim n, k, e
		n = hvtHost.WarningCount(id)
		If n = 0 Then Exit Sub
		m_items.RemoveAll
		For k = 0 To n - 1
			Set e = New hvt_Error
			e.Number = 0
			e.SQLState = hvtHost.Warning(id, k, 0)
			e.NativeError = hvtHost.Warning(id, k, 1)
			e.Description = hvtHost.Warning(id, k, 2)
			e.Source = "Microsoft OLE DB Provider for ODBC Drivers"
			e.HelpFile = ""
			e.HelpContext = 0
			m_items.Add "e" & k, e
		Next
	End Sub
End Class

Class hvt_Connection
	Public ConnectionString
	Public CommandTimeout
	Public ConnectionTimeout
	Public CursorLocation
	Public Provider
	Private m_state
	Private m_errors
	Public Property Get Errors()
		Set Errors = m_errors
	End Property
	Public Sub Open(cs)
		If Not IsEmpty(cs) Then ConnectionString = cs
		If ConnectionString = "" Then Err.Raise 3706, "ADODB.Connection", "Provider cannot be found. It may not be properly installed."
		m_state = 1
		hvt_ConnectionUsed = ConnectionString
	End Sub
	Public Sub Close()
		If m_state <> 1 Then Err.Raise 3704, "ADODB.Connection", "Operation is not allowed when the object is closed."
		m_state = 0
	End Sub
	Public Property Get State()
		State = m_state + 0
	End Property
	Public Function Execute(sql)
		hvt_RequireOpen Me
		Dim rs
		Dim id
		hvtHost.Timeout CommandTimeout
		id = hvtHost.Query(ConnectionString, sql)
		m_errors.hvt_Take id
		Set rs = New hvt_Recordset
		rs.hvt_Load id, 0
		Set Execute = rs
	End Function
	Public Sub BeginTrans()
		hvt_RequireOpen Me
		hvtHost.Transaction ConnectionString, "begin"
	End Sub
	Public Sub CommitTrans()
		hvtHost.Transaction ConnectionString, "commit"
	End Sub
	Public Sub RollbackTrans()
		hvtHost.Transaction ConnectionString, "rollback"
	End Sub
	Private Sub Class_Initialize()
		m_state = 0
		CursorLocation = 2
		Set m_errors = New hvt_Errors
		CommandTimeout = 30
		ConnectionTimeout = 15
	End Sub
End Class

Sub hvt_RequireOpen(c)
	If c.State <> 1 Then Err.Raise 3704, "ADODB.Connection", "Operation is not allowed when the object is closed."
End Sub

Class hvt_Parameter
	Public Name
	Public Type
	Public Direction
	Public Size
	Public Precision
	Public NumericScale
	Public Attributes
	Private m_value
	Public Default Property Get Value()
		Value = m_value
	End Property
	Public Property Let Value(v)
		m_value = v
	End Property
End Class

Class hvt_Parameters
	' Members are kept in a dictionary: the test engine fails on ReDim of a class's member. Its
	' keys are texts: the engine's dictionary reports integer key 273 as present once it holds
	' 273 integer keys, so the 274th parameter could not be added.
	Private m_items
	Private Sub Class_Initialize()
		Set m_items = CreateObject("Scripting.Dictionary")
	End Sub
	Public Sub Append(p)
		m_items.Add "p" & m_items.Count, p
	End Sub
	Public Property Get Count()
		Count = m_items.Count
	End Property
	Public Default Property Get Item(i)
		Dim k
		If VarType(i) = vbString Then
			For k = 0 To m_items.Count - 1
				If LCase(m_items("p" & k).Name) = LCase(i) Then
					Set Item = m_items("p" & k)
					Exit Property
				End If
			Next
		ElseIf i >= 0 And i < m_items.Count Then
			Set Item = m_items("p" & CLng(i))
			Exit Property
		End If
		Err.Raise 3265, "ADODB.Parameters", "Item cannot be found in the collection corresponding to the requested name or ordinal."
	End Property
	Public Sub Refresh()
	End Sub
	Public Sub Delete(i)
		Dim k, n
		n = m_items.Count
		For k = i To n - 2
			Set m_items("p" & k) = m_items("p" & (k + 1))
		Next
		m_items.Remove "p" & (n - 1)
	End Sub
End Class

Class hvt_Command
	Public CommandText
	Public CommandType
	Public CommandTimeout
	Public Prepared
	Public Name
	Private m_connection
	Private m_parameters
	Private Sub Class_Initialize()
		Set m_parameters = New hvt_Parameters
		CommandType = 1
		' (as ADO: a command's own limit, not its connection's)
		CommandTimeout = 30
		Set m_connection = Nothing
	End Sub
	Public Property Get ActiveConnection()
		Set ActiveConnection = m_connection
	End Property
	Public Property Set ActiveConnection(c)
		Set m_connection = c
	End Property
	Public Property Let ActiveConnection(cs)
		Set m_connection = New hvt_Connection
		m_connection.Open cs
	End Property
	Public Property Get Parameters()
		Set Parameters = m_parameters
	End Property
	Public Function CreateParameter(pName, pType, pDirection, pSize, pValue)
		Dim p
		Set p = New hvt_Parameter
		p.Name = pName
		p.Type = pType
		p.Direction = pDirection
		p.Size = pSize
		p.Value = pValue
		Set CreateParameter = p
	End Function
	' ADO's optional arguments: the harness passes hvt_Optional where a page gives none.
	Public Function Execute(recordsAffected)
		Dim i, p, v, rs, id
		If m_connection Is Nothing Then Err.Raise 3709, "ADODB.Command", "The connection cannot be used to perform this operation. It is either closed or invalid in this context."
		hvt_RequireOpen m_connection
		hvtHost.ClearParams
		For i = 0 To m_parameters.Count - 1
			Set p = m_parameters(i)
			v = p.Value
			' An exact number's parameter carries its scale, as the provider rounds to it.
			hvtHost.ParamScale p.NumericScale
			If IsNull(v) Or IsEmpty(v) Then
				hvtHost.Param p.Type, True, ""
			ElseIf VarType(v) = vbDate Then
				hvtHost.Param p.Type, False, hvt_DateText(v)
			ElseIf VarType(v) = vbBoolean Then
				If v Then hvtHost.Param p.Type, False, "1" Else hvtHost.Param p.Type, False, "0"
			ElseIf VarType(v) = vbString Then
				If hvtHost.IsBytes(v) Then
					hvtHost.Param p.Type, False, "hex:" & hvtHost.BytesHex(v)
				ElseIf p.Type = 131 Or p.Type = 14 Or p.Type = 139 Or p.Type = 6 Then
					hvtHost.Param p.Type, False, Replace(v, Mid(CStr(0.5), 2, 1), ".")
				Else
					hvtHost.Param p.Type, False, v
				End If
			Else
				hvtHost.Param p.Type, False, Replace(CStr(v), ",", ".")
			End If
		Next
		hvtHost.Timeout CommandTimeout
		id = hvtHost.Query(m_connection.ConnectionString, CommandText)
		m_connection.Errors.hvt_Take id
		Set rs = New hvt_Recordset
		rs.hvt_Load id, 0
		If Not IsObject(recordsAffected) Then recordsAffected = hvtHost.Affected(id)
		Set Execute = rs
	End Function
End Class

' A cell as the host hands it over: Null, a date (its text after the host's mark) or the value.
Dim hvt_DateMark: hvt_DateMark = hvtHost.DateMark()
Function hvt_CellValue(v)
	If IsNull(v) Or IsEmpty(v) Then
		hvt_CellValue = Null
	ElseIf VarType(v) = vbString Then
		If Left(v, 1) = hvt_DateMark Then hvt_CellValue = hvt_TextDate(Mid(v, 2)) Else hvt_CellValue = v
	Else
		hvt_CellValue = v
	End If
End Function

Class hvt_Field
	Public Name
	Public Type
	Public DefinedSize
	Public Attributes
	Public Precision
	Public NumericScale
	Private m_rs
	Private m_index
	Public Sub Init(rs, index)
		Set m_rs = rs
		m_index = index
	End Sub
	Public Default Property Get Value()
		Value = m_rs.hvt_Cell(m_index)
	End Property
	Public Property Get ActualSize()
		ActualSize = Len(m_rs.hvt_Cell(m_index) & "")
	End Property
End Class

Class hvt_Fields
	Private m_rs
	Public Sub Init(rs)
		Set m_rs = rs
	End Sub
	Public Property Get Count()
		Count = m_rs.hvt_ColumnCount()
	End Property
	Public Default Property Get Item(k)
		Set Item = m_rs.hvt_Field(k)
	End Property
End Class

Class hvt_Recordset
	Public CursorLocation
	Public CursorType
	Public LockType
	Public PageSize
	Public CacheSize
	Public MaxRecords
	Public Source
	Private m_id
	Private m_state
	Private m_row
	Private m_rows
	Private m_cols
	Private m_fields
	Private m_fieldObjects
	Private m_byName
	Private m_byPlace
	Private m_counted
	Private m_host
	Private Sub Class_Initialize()
		Set m_host = hvtHost
		m_state = 0
		CursorLocation = 2
		CursorType = 0
		LockType = 1
		PageSize = 10
		Set m_fields = New hvt_Fields
		m_fields.Init Me
	End Sub
	Public Sub hvt_Load(id, counted)
		Dim e
		e = hvtHost.ResultError(id)
		If e <> "" And hvt_DbDeferred Then
			hvt_DbPending = e
			If hvtHost.TimedOut(id) Then
				hvt_DbPending = "Query timeout expired"
				hvt_DbNumber = &H80040E31
			End If
			m_id = id
			m_state = 0
			Exit Sub
		End If
		' (a statement the database cancelled at the command's limit: ADO's own error)
		If e <> "" And hvtHost.TimedOut(id) Then Err.Raise &H80040E31, "Microsoft OLE DB Provider for ODBC Drivers", "Query timeout expired"
		If e <> "" Then Err.Raise &H80004005, "Microsoft OLE DB Provider for ODBC Drivers", e
		m_id = id
		m_cols = hvtHost.ColumnCount(id)
		If m_cols < 0 Then
			m_state = 0
			Exit Sub
		End If
		m_state = 1
		m_rows = hvtHost.RowCount(id)
		m_row = 0
		m_counted = counted
		Set m_fieldObjects = CreateObject("Scripting.Dictionary")
		Set m_byName = CreateObject("Scripting.Dictionary")
		m_byName.CompareMode = 1
		' A column by its place, found without the engine's functions; Wine's dictionary misreads
		' integer keys once it holds 273 of them, so a record set of that many has none.
		Set m_byPlace = CreateObject("Scripting.Dictionary")
		Dim i, f
		For i = 0 To m_cols - 1
			Set f = New hvt_Field
			f.Init Me, i
			f.Name = hvtHost.ColumnName(id, i)
			f.Type = hvtHost.ColumnType(id, i)
			f.DefinedSize = hvtHost.ColumnSize(id, i)
			m_fieldObjects.Add "c" & i, f
			If m_cols < 273 Then m_byPlace.Add i, f
			' (of two columns of one name, the first)
			If Not m_byName.Exists(LCase(f.Name)) Then m_byName.Add LCase(f.Name), f
		Next
	End Sub
	Public Sub Open(source)
		If IsObject(source) Then
			Dim rs
			Set rs = source.Execute(hvt_Optional)
			hvt_Load rs.hvt_Id(), 1
		Else
			Err.Raise 3001, "ADODB.Recordset", "the test harness opens record sets from a command only"
		End If
		If CursorLocation = 3 Or CursorType = 1 Or CursorType = 3 Then m_counted = 1 Else m_counted = 0
	End Sub
	Public Function hvt_Id()
		hvt_Id = m_id
	End Function
	Private Sub RequireOpen()
		If m_state <> 1 Then Err.Raise 3704, "ADODB.Recordset", "Operation is not allowed when the object is closed."
	End Sub
	Private Sub RequireRecord()
		RequireOpen
		If m_row < 0 Or m_row >= m_rows Then Err.Raise 3021, "ADODB.Field", "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record."
	End Sub
	Public Property Get State()
		State = m_state
	End Property
	Public Property Get EOF()
		RequireOpen
		EOF = (m_row >= m_rows)
	End Property
	Public Property Get BOF()
		RequireOpen
		BOF = (m_row < 0 Or m_rows = 0)
	End Property
	Public Property Get RecordCount()
		RequireOpen
		If m_counted = 1 Then RecordCount = m_rows Else RecordCount = -1
	End Property
	Public Sub MoveNext()
		RequireRecord
		m_row = m_row + 1
	End Sub
	Public Sub MoveFirst()
		RequireOpen
		If m_counted <> 1 And m_row > 0 Then Err.Raise 3219, "ADODB.Recordset", "Operation is not allowed in this context."
		m_row = 0
	End Sub
	Public Sub Close()
		RequireOpen
		m_state = 0
	End Sub
	Public Property Get Fields()
		RequireOpen
		Set Fields = m_fields
	End Property
	Public Default Property Get Item(k)
		Set Item = hvt_Field(k)
	End Property
	Public Function hvt_ColumnCount()
		hvt_ColumnCount = m_cols
	End Function
	Public Function hvt_Field(k)
		Dim i
		RequireOpen
		' (a place or a name found as it is given, in any case, without the engine's functions)
		If m_byPlace.Exists(k) Then
			Set hvt_Field = m_byPlace(k)
			Exit Function
		End If
		If m_byName.Exists(k) Then
			Set hvt_Field = m_byName(k)
			Exit Function
		End If
		If IsObject(k) Then k = k.Value
		If VarType(k) = vbString Then
			i = LCase(k)
			If m_byName.Exists(i) Then
				Set hvt_Field = m_byName(i)
				Exit Function
			End If
		ElseIf IsNumeric(k) Then
			If k >= 0 And k < m_cols Then
				Set hvt_Field = m_fieldObjects("c" & CLng(k))
				Exit Function
			End If
		End If
		Err.Raise 3265, "ADODB.Fields", "Item cannot be found in the collection corresponding to the requested name or ordinal."
	End Function
	' A cell in one call to the host: a large export reads hundreds of thousands.
	Public Function hvt_Cell(i)
		If m_state <> 1 Or m_row < 0 Or m_row >= m_rows Then RequireRecord
		hvt_Cell = m_host.PlainCell(m_id, m_row, i)
		If m_host.MarkedCell() Then hvt_Cell = hvt_CellValue(m_host.CellValue(m_id, m_row, i))
	End Function
	Public Function GetRows()
		Dim a, r, c
		RequireOpen
		If m_row >= m_rows Then Err.Raise 3021, "ADODB.Recordset", "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record."
		ReDim a(m_cols - 1, m_rows - m_row - 1)
		For r = m_row To m_rows - 1
			For c = 0 To m_cols - 1
				a(c, r - m_row) = hvt_CellValue(hvtHost.CellValue(m_id, r, c))
			Next
		Next
		m_row = m_rows
		GetRows = a
	End Function
End Class

' ---- ADODB.Stream over the host's bytes
Class hvt_Stream
	Public Type
	Public Charset
	Public LineSeparator
	Public Mode
	Private m_data
	Private m_position
	Private m_open
	Private Sub Class_Initialize()
		Type = 2
		Charset = "unicode"
		m_data = ""
		m_position = 0
		m_open = False
	End Sub
	Public Sub Open()
		m_open = True
		m_data = ""
		m_position = 0
	End Sub
	Public Sub Close()
		m_open = False
	End Sub
	Public Property Get Size()
		Size = Len(m_data)
	End Property
	Public Property Get Position()
		Position = m_position
	End Property
	Public Property Let Position(p)
		m_position = p
	End Property
	Public Property Get EOS()
		EOS = (m_position >= Len(m_data))
	End Property
	Public Sub SetEOS()
		m_data = Left(m_data, m_position)
	End Sub
	' The stream's bytes are kept one character a byte.
	Public Sub Write(b)
		Dim s
		s = Mid(hvtHost.JoinBytes(b, ""), 2)
		m_data = Left(m_data, m_position) & s & Mid(m_data, m_position + Len(s) + 1)
		m_position = m_position + Len(s)
	End Sub
	Public Sub WriteText(t)
		Write hvtHost.TextBytes(t, Charset)
	End Sub
	Public Function Read(n)
		Read = hvtHost.Bytes(Mid(m_data, m_position + 1, n))
		m_position = m_position + n
		If m_position > Len(m_data) Then m_position = Len(m_data)
	End Function
	Public Function ReadText()
		Dim b
		b = hvtHost.Bytes(Mid(m_data, m_position + 1))
		m_position = Len(m_data)
		ReadText = hvtHost.BytesText(b, Charset)
	End Function
	Public Sub CopyTo(target, n)
		Dim b
		b = hvtHost.Bytes(Mid(m_data, m_position + 1, n))
		m_position = m_position + Len(b) - 1
		target.Write b
	End Sub
	Public Sub SaveToFile(path, options)
		hvtHost.SaveBytes path, hvtHost.Bytes(m_data)
	End Sub
	Public Sub LoadFromFile(path)
		m_data = Mid(hvtHost.LoadBytes(path), 2)
		m_position = 0
	End Sub
End Class

' ---- .NET objects the password hash uses
Class hvt_Utf8Encoding
	Public Function GetBytes_4(s)
		GetBytes_4 = hvtHost.Utf8Bytes(s)
	End Function
End Class

Class hvt_Md5
	Public Function ComputeHash_2(b)
		ComputeHash_2 = hvtHost.Md5(b)
	End Function
End Class

Class hvt_TypeLib
	Public Property Get Guid()
		Guid = hvtHost.Guid()
	End Property
End Class

' ---- CDO.Message (a host object: "To" is a word of the language): the harness keeps what
' would be sent
Class hvt_MailFields
	Private m_items
	Private Sub Class_Initialize()
		Set m_items = CreateObject("Scripting.Dictionary")
	End Sub
	Public Default Property Get Item(k)
		Item = m_items(k)
	End Property
	Public Property Let Item(k, v)
		m_items(k) = v
	End Property
	Public Sub Update()
	End Sub
End Class

Class hvt_MailConfiguration
	Private m_fields
	Private Sub Class_Initialize()
		Set m_fields = New hvt_MailFields
	End Sub
	Public Property Get Fields()
		Set Fields = m_fields
	End Property
End Class

Function hvt_NewMailConfiguration()
	Set hvt_NewMailConfiguration = New hvt_MailConfiguration
End Function

Dim Request, Response, Server, Session, Application
Set Request = New hvt_Request
Set Response = New hvt_Response
Set Server = New hvt_Server
Set Session = New hvt_Session
Set Application = New hvt_Application

Sub hvt_Finish()
	Response.hvt_Finish
End Sub
