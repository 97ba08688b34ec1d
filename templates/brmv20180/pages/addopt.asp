<%@ Language="VBScript" CodePage="65001" %>
{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}<%
' {{objectCaptionText}}: add-option page. Inserts the record posted by the "Add new" form of a
' lookup and answers the new option as JSON.
Response.CodePage = {{codePage}}
Response.Charset = {{charsetVbs}}
Dim hv_PageToDest: hv_PageToDest = {{toDestVbs}}
%>
<!--#include file="{{includePrefix}}functions.asp"-->
<!--#include file="{{includePrefix}}conn.asp"-->
{{writeIncludeHtml}}{{#permissionVbs}}{{#account.session}}<!--#include file="{{includePrefix}}account.asp"-->
{{/account.session}}<% hv_RequirePermission {{permissionVbs}} %>
{{/permissionVbs}}<%
' A text as a JSON string (safe inside a page's script as well).
Function hv_AoJson(s)
	Dim t
	t = Replace(hv_Str(s), "\", "\\")
	t = Replace(t, """", "\""")
	t = Replace(t, vbCr, "\r")
	t = Replace(t, vbLf, "\n")
	t = Replace(t, vbTab, "\t")
	t = Replace(t, "<", "\u003c")
	t = Replace(t, ">", "\u003e")
	t = Replace(t, "&", "\u0026")
	hv_AoJson = """" & t & """"
End Function

Dim conn, cmd, rs, hv_aoError, hv_aoKey, hv_aoOut, hv_d, hv_v({{valueCount}})
hv_aoError = ""
Response.ContentType = "application/json"
If Request.ServerVariables("REQUEST_METHOD") <> "POST" Then
	Response.Status = "405 Method Not Allowed"
	Response.Write "{""ok"":false,""error"":""POST only""}"
	Response.End
End If
hv_RequireToken
{{postVbs}}Set conn = {{openConnectionVbs}}
' The record goes through the table's write routine, as from its add page.
{{valuesVbs}}hv_aoError = {{writeRoutine}}(conn, "add", Array(), hv_d)
If hv_aoError <> "" Then
	conn.Close
	Response.Status = "400 Bad Request"
	Response.Write "{""ok"":false,""error"":" & hv_AoJson(Replace(hv_aoError, vbLf, " ")) & "}"
	Response.End
End If
hv_aoKey = {{keyVbs}}
hv_aoOut = "{""ok"":true,""values"":{"
{{#selectVbs}}If hv_aoKey <> "" Then
	Set cmd = hv_Command(conn, {{selectVbs}})
	hv_AddParam cmd, {{keyParamType}}, hv_aoKey
	Set rs = cmd.Execute()
	If Not rs.EOF Then
{{#answers}}		hv_aoOut = hv_aoOut & hv_AoJson({{nameVbs}}) & ":" & hv_AoJson(rs.Fields({{j}}).Value) & ","
{{/answers}}	End If
	rs.Close
End If
{{/selectVbs}}If Right(hv_aoOut, 1) = "," Then hv_aoOut = Left(hv_aoOut, Len(hv_aoOut) - 1)
Response.Write hv_aoOut & "}" & "}"
conn.Close
%>
