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
%>
