<%
' The connection to the site's database.
Function hv_ConnectionString()
	hv_ConnectionString = {{connectionString}}
End Function

Function hv_OpenConnection()
	Dim c
	Set c = Server.CreateObject("ADODB.Connection")
	c.CommandTimeout = hv_StatementLimit()
	c.Open hv_ConnectionString()
	Set hv_OpenConnection = c
End Function
{{#hasLinkedConnections}}
' The connections of the linked databases, by their ids.
Function hv_LinkedConnectionString(id)
	hv_LinkedConnectionString = ""
	Select Case id
{{#linkedConnections}}	Case {{idVbs}}
		hv_LinkedConnectionString = {{connectionString}}
{{/linkedConnections}}	End Select
End Function

Function hv_OpenLinkedConnection(id)
	Dim c
	Set c = Server.CreateObject("ADODB.Connection")
	c.CommandTimeout = hv_StatementLimit()
	c.Open hv_LinkedConnectionString(id)
	Set hv_OpenLinkedConnection = c
End Function

' The connection of a database by its id ("" for the site's own), opened once for the page: the
' parts of a page that reach a table of another database than the page's.
Dim hv_connections
Function hv_DatabaseConnection(id)
	If Not IsObject(hv_connections) Then Set hv_connections = Server.CreateObject("Scripting.Dictionary")
	If Not hv_connections.Exists(id) Then
		If id = "" Then
			hv_connections.Add id, hv_OpenConnection()
		Else
			hv_connections.Add id, hv_OpenLinkedConnection(id)
		End If
	End If
	Set hv_DatabaseConnection = hv_connections.Item(id)
End Function
{{/hasLinkedConnections}}
%>
