<%@ Language="VBScript" CodePage="65001" %>
{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}<%
' The administrator's page of the user levels' permissions on the site's objects.
Response.CodePage = {{codePage}}
Response.Charset = {{charsetVbs}}
Dim hv_PageToDest: hv_PageToDest = ""
%>
<!--#include file="functions.asp"-->
<!--#include file="conn.asp"-->
{{#account.session}}<!--#include file="account.asp"-->
{{/account.session}}{{#userPriv}}<%
Dim conn, cmd, rs, hv_level, hv_levelName, hv_found, hv_names, hv_bits, hv_masks({{last}}), hv_i, hv_b, hv_mask
If hv_UserLevelId() = -2 Then Response.Redirect "login.asp?return=" & Server.URLEncode(Request.ServerVariables("URL"))
If hv_UserLevelId() <> -1 Then
	Response.Status = "403 Forbidden"
	Response.Write "<p class=""hv-message"">You do not have permission to use this page.</p>"
	Response.End
End If
hv_names = Array({{namesVbs}})
hv_bits = Array(1, 2, 4, 8, 32, 64)
Set conn = hv_OpenConnection()
' The chosen level: one the level table holds, never the administrator's.
hv_level = hv_Str(Request.QueryString("level"))
hv_found = False
hv_levelName = ""
If hv_level <> "" And hv_InRange(hv_level, 3) Then
	If CLng(hv_level) <> -1 Then
		Set cmd = hv_Command(conn, {{levelSqlVbs}})
		hv_AddParam cmd, 3, hv_level
		Set rs = cmd.Execute()
		If Not rs.EOF Then
			hv_found = True
			hv_levelName = hv_Str(rs.Fields(0).Value)
		End If
		rs.Close
	End If
End If

If Request.ServerVariables("REQUEST_METHOD") = "POST" Then
	hv_RequireToken
	If hv_found Then
		For hv_i = 0 To UBound(hv_names)
			hv_mask = 0
			For hv_b = 0 To UBound(hv_bits)
				If hv_Form("p" & hv_i & "_" & hv_bits(hv_b)) = "1" Then hv_mask = hv_mask Or hv_bits(hv_b)
			Next
			hv_SavePermission CLng(hv_level), {{projectIdVbs}} & hv_names(hv_i), hv_mask
		Next
		conn.Close
		Response.Redirect "userpriv.asp?level=" & CLng(hv_level) & "&saved=1"
	End If
End If

' Writes one object's mask of a level: the row's permission, or a new row.
Sub hv_SavePermission(level, tableName, mask)
	Dim cmd
	Set cmd = hv_Command(conn, {{countSqlVbs}})
	hv_AddParam cmd, 3, level
	hv_AddParam cmd, 202, tableName
	If hv_Count(cmd) > 0 Then
		Set cmd = hv_Command(conn, {{updateSqlVbs}})
		hv_AddParam cmd, 3, mask
		hv_AddParam cmd, 3, level
		hv_AddParam cmd, 202, tableName
	Else
		Set cmd = hv_Command(conn, {{insertSqlVbs}})
		hv_AddParam cmd, 3, level
		hv_AddParam cmd, 202, tableName
		hv_AddParam cmd, 3, mask
	End If
	cmd.Execute
End Sub

' The chosen level's masks, by object.
For hv_i = 0 To UBound(hv_names)
	hv_masks(hv_i) = 0
	If hv_found Then
		Set cmd = hv_Command(conn, {{maskSqlVbs}})
		hv_AddParam cmd, 3, hv_level
		hv_AddParam cmd, 202, {{projectIdVbs}} & hv_names(hv_i)
		Set rs = cmd.Execute()
		If Not rs.EOF Then
			If IsNumeric(rs.Fields(0).Value) Then hv_masks(hv_i) = CLng(rs.Fields(0).Value)
		End If
		rs.Close
	End If
Next

' Marks a check box of a right the level has.
Function hv_HasRight(i, bit)
	hv_HasRight = ""
	If (hv_masks(i) And bit) <> 0 Then hv_HasRight = " checked"
End Function
%>
{{#header}}<!--#include file="header.asp"-->
{{/header}}<h1>User Level Permissions</h1>
<ul class="hv-user-levels">
<%
Set cmd = hv_Command(conn, {{levelsSqlVbs}})
Set rs = cmd.Execute()
Do While Not rs.EOF
%><li><a href="userpriv.asp?level=<%= Server.URLEncode(hv_Str(rs.Fields(0).Value)) %>"><%= hv_Html(rs.Fields(1).Value) %></a></li>
<%
	rs.MoveNext
Loop
rs.Close
%></ul>
<% If hv_found Then %>
<% If Request.QueryString("saved") = "1" Then %><p class="hv-message">The permissions have been saved.</p><% End If %>
<h2><%= hv_Html(hv_levelName) %></h2>
<form method="post" action="userpriv.asp?level=<%= CLng(hv_level) %>" class="hv-form hv-user-priv">
<%= hv_TokenField() %>
<div class="table-responsive"><table class="table table-bordered hv-table">
<thead><tr><th>Table</th>{{#rightsHead}}<th>{{labelHtml}}</th>{{/rightsHead}}</tr></thead>
<tbody>
{{#objects}}<tr><td>{{captionHtml}}</td>{{#rights}}<td>{{#offered}}<input type="checkbox" name="{{name}}" value="1" aria-label="{{labelHtml}}"<%= hv_HasRight({{i}}, {{bit}}) %>>{{/offered}}</td>{{/rights}}</tr>
{{/objects}}</tbody></table></div>
<p><button type="submit">Save</button></p>
</form>
<% Else %>
<p class="hv-message">Choose a user level.</p>
<% End If %>
<% conn.Close %>
{{/userPriv}}{{#header}}<!--#include file="footer.asp"-->
{{/header}}
