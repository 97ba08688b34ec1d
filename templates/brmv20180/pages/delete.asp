<%@ Language="VBScript" CodePage="65001" %>
{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}<%
' {{objectCaptionText}}: delete page.
Response.CodePage = {{codePage}}
Response.Charset = {{charsetVbs}}
Dim hv_PageToDest: hv_PageToDest = {{toDestVbs}}
%>
<!--#include file="{{includePrefix}}functions.asp"-->
<!--#include file="{{includePrefix}}conn.asp"-->
{{#permissionVbs}}{{#account.session}}<!--#include file="{{includePrefix}}account.asp"-->
{{/account.session}}<% hv_RequirePermission {{permissionVbs}} %>
{{/permissionVbs}}{{#serverPageLoad}}<%
{{serverPageLoad}}
%>
{{/serverPageLoad}}<%
{{keyCheckVbs}}Dim conn, cmd, rs
Set conn = {{openConnectionVbs}}
{{#multiDelete}}' The records chosen on the list page.
If Request.ServerVariables("REQUEST_METHOD") = "POST" And Request.Form("hv_multi") = "1" Then
	hv_RequireToken
	Dim hv_item, hv_keyValues
	For hv_item = 1 To Request.Form("hv_key").Count
		hv_keyValues = hv_SplitKey(Request.Form("hv_key").Item(hv_item), {{keyCount}})
		If IsArray(hv_keyValues) Then hv_DeleteRecord conn, hv_keyValues
	Next
{{pageEndVbs}}	conn.Close
	Response.Redirect {{listUrlVbs}}
End If

' Deletes one record of the selection by its keys.
Sub hv_DeleteRecord(conn, hv_keys)
	Dim cmd, rs
{{ownerSkipVbs}}{{auditBeforeVbs}}	Set cmd = hv_Command(conn, {{deleteVbs}})
{{#keys}}	hv_AddParam cmd, {{paramType}}, hv_keys({{k}})
{{/keys}}	cmd.Execute
{{auditAfterVbs}}End Sub
{{/multiDelete}}If Request.ServerVariables("REQUEST_METHOD") = "POST" Then
	hv_RequireToken
{{auditBeforeVbs}}	Set cmd = hv_Command(conn, {{deleteVbs}})
{{#keys}}	hv_AddParam cmd, {{paramType}}, Request.Form("k{{k}}")
{{/keys}}	cmd.Execute
{{auditAfterVbs}}{{#tbl}}{{afterWriteVbs}}{{/tbl}}{{pageEndVbs}}	conn.Close
	Response.Redirect {{listUrlVbs}}
End If
{{lookupLoadVbs}}Set cmd = hv_Command(conn, {{selectVbs}} & " WHERE " & {{keyWhereVbs}})
{{#keys}}hv_AddParam cmd, {{paramType}}, Request.QueryString("k{{k}}")
{{/keys}}Set rs = cmd.Execute()
%>
{{#header}}<!--#include file="{{includePrefix}}header.asp"-->
{{/header}}<h1>{{captionHtml}}</h1>
<% If rs.EOF Then %>
<p class="hv-message">{{t.NoRecords}}</p>
<% Else %>
<div class="table-responsive"><table class="table table-bordered hv-record">
{{#formPages}}{{#fields}}<tr><th>{{captionHtml}}</th><td>{{cellHtml}}</td></tr>
{{/fields}}{{/formPages}}</table></div>
<form method="post" action="{{selfUrlAttr}}" class="hv-form">
{{#keys}}<input type="hidden" name="k{{k}}" value="<%= hv_Html(Request.QueryString("k{{k}}")) %>">
{{/keys}}<%= hv_TokenField() %>
<p>{{t.DeleteThisRecord}} <button type="submit">{{t.Delete}}</button> <a href="{{listUrlAttr}}">{{t.Cancel}}</a></p>
</form>
<% End If %>
<%
rs.Close
conn.Close
%>
{{#header}}<!--#include file="{{includePrefix}}footer.asp"-->
{{/header}}{{pageEndHtml}}
