<%@ Language="VBScript" CodePage="65001" %>
{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}<%
' {{objectCaptionText}}: the files kept in the table's records that its pages show, sent from the
' database by the record's keys ("f" names the field), under the rights and the owner condition
' of a page that shows the field.
Dim hv_PageToDest: hv_PageToDest = {{toDestVbs}}
%>
<!--#include file="{{includePrefix}}functions.asp"-->
<!--#include file="{{includePrefix}}conn.asp"-->
{{#loginRights}}{{#account.session}}<!--#include file="{{includePrefix}}account.asp"-->
{{/account.session}}{{/loginRights}}<%
{{keyCheckVbs}}Dim conn, cmd, rs, hv_sql, hv_bits, hv_rights, hv_bit, hv_b
hv_sql = ""
Select Case hv_Str(Request.QueryString("f"))
{{#files}}Case "{{n}}"
	hv_sql = {{selectVbs}}
	hv_bits = {{bitsVbs}}
{{/files}}End Select
If hv_sql = "" Then hv_SendStoredFile Null, ""
' The right of a page that shows the field, one whose records are not narrowed to the user's
' first.
hv_rights = {{rightsVbs}}
hv_bit = 0
For Each hv_b In hv_bits
	If (hv_rights And hv_b) <> 0 Then
		If hv_bit = 0 Or Not {{ownerLimitedVbs}} Then hv_bit = hv_b
	End If
Next
If hv_bit = 0 Then
	Response.Clear
	Response.Status = "403 Forbidden"
	Response.End
End If
Set conn = {{openConnectionVbs}}
Set cmd = hv_Command(conn, hv_sql)
{{#keys}}hv_AddParam cmd, {{paramType}}, Request.QueryString("k{{k}}")
{{/keys}}{{#narrowVbs}}{{narrowVbs}}
{{/narrowVbs}}Set rs = cmd.Execute()
If rs.EOF Then hv_SendStoredFile Null, "" Else hv_SendStoredFile rs.Fields(0).Value, {{fileNameVbs}} & Request.QueryString("f")
%>
