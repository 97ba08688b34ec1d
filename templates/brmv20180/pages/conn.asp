<%
' The connection to the site's database.
Function hv_ConnectionString()
	hv_ConnectionString = {{connectionString}}
End Function

Function hv_OpenConnection()
	Dim c
	Set c = Server.CreateObject("ADODB.Connection")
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
	c.Open hv_LinkedConnectionString(id)
	Set hv_OpenLinkedConnection = c
End Function
{{/hasLinkedConnections}}
%>
