<%@ Language="VBScript" CodePage="65001" %>
<%
' {{objectCaptionText}}: list page.
Response.CodePage = 65001
Response.Charset = "utf-8"
Dim hv_PageToDest: hv_PageToDest = {{toDestVbs}}
%>
<!--#include file="{{includePrefix}}functions.asp"-->
<!--#include file="{{includePrefix}}conn.asp"-->
<%
Dim conn, cmd, rs, sql, where, start, pageSize, n
pageSize = {{pageSize}}
start = hv_PositiveInt(Request.QueryString("start"), 1)
Set conn = hv_OpenConnection()
sql = {{selectVbs}}
Set cmd = hv_Command(conn, "")
where = ""
{{#searchFields}}If Request.QueryString("z{{s}}") <> "" Then
	where = hv_AndWhere(where, {{conditionVbs}})
	hv_AddParam cmd, {{paramType}}, {{valueExpr}}
End If
{{/searchFields}}If where <> "" Then sql = sql & " WHERE " & where
cmd.CommandText = sql
Set rs = cmd.Execute()
n = 1
Do While n < start And Not rs.EOF
	rs.MoveNext
	n = n + 1
Loop
%>
{{#header}}<!--#include file="{{includePrefix}}header.asp"-->
{{/header}}<h1>{{captionHtml}}</h1>
{{#addUrlAttr}}<p class="hv-actions"><a class="hv-add" href="{{addUrlAttr}}">Add</a></p>
{{/addUrlAttr}}{{#searchUrlAttr}}<p class="hv-actions"><a class="hv-search" href="{{searchUrlAttr}}">Search</a></p>
{{/searchUrlAttr}}<table class="hv-table">
<thead><tr>{{#fields}}<th>{{captionHtml}}</th>{{/fields}}{{#recordLinks}}<th></th>{{/recordLinks}}</tr></thead>
<tbody>
<%
n = 0
Do While Not rs.EOF And n < pageSize
%>
<tr>{{#fields}}<td><%= hv_Html(rs.Fields({{i}}).Value) %></td>{{/fields}}{{#recordLinks}}<td class="hv-links">{{#links}}<a href="{{urlAttr}}?<%= {{keyQueryExpr}} %>">{{labelHtml}}</a> {{/links}}</td>{{/recordLinks}}</tr>
<%
	n = n + 1
	rs.MoveNext
Loop
%>
</tbody>
</table>
<p class="hv-pager">
<% If start > 1 Then %><a href="?start=<%= start - pageSize %><%= hv_KeepQuery({{searchNamesVbs}}) %>">Previous</a><% End If %>
<% If Not rs.EOF Then %><a href="?start=<%= start + pageSize %><%= hv_KeepQuery({{searchNamesVbs}}) %>">Next</a><% End If %>
</p>
<%
rs.Close
conn.Close
%>
{{#header}}<!--#include file="{{includePrefix}}footer.asp"-->
{{/header}}
