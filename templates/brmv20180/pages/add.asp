<%@ Language="VBScript" CodePage="65001" %>
<%
' {{objectCaptionText}}: add page.
Response.CodePage = 65001
Response.Charset = "utf-8"
Dim hv_PageToDest: hv_PageToDest = {{toDestVbs}}
%>
<!--#include file="{{includePrefix}}functions.asp"-->
<!--#include file="{{includePrefix}}conn.asp"-->
<%
Dim conn, cmd
If Request.ServerVariables("REQUEST_METHOD") = "POST" Then
	Set conn = hv_OpenConnection()
	Set cmd = hv_Command(conn, {{insertVbs}})
{{#fields}}	hv_AddParam cmd, {{paramType}}, Request.Form("x{{i}}")
{{/fields}}	cmd.Execute
	conn.Close
	Response.Redirect {{listUrlVbs}}
End If
%>
{{#header}}<!--#include file="{{includePrefix}}header.asp"-->
{{/header}}<h1>{{captionHtml}}</h1>
<form method="post" action="{{selfUrlAttr}}" class="hv-form">
{{#fields}}<p><label for="x{{i}}">{{captionHtml}}</label>
{{#memo}}<textarea id="x{{i}}" name="x{{i}}"></textarea>{{/memo}}{{#check}}<input type="checkbox" id="x{{i}}" name="x{{i}}" value="1">{{/check}}{{#text}}<input type="text" id="x{{i}}" name="x{{i}}"{{maxLengthAttr}}>{{/text}}</p>
{{/fields}}<p><button type="submit">Add</button> <a href="{{listUrlAttr}}">Cancel</a></p>
</form>
{{#header}}<!--#include file="{{includePrefix}}footer.asp"-->
{{/header}}
