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
{{writeIncludeHtml}}{{#permissionVbs}}{{#account.session}}<!--#include file="{{includePrefix}}account.asp"-->
{{/account.session}}<% hv_RequirePermission {{permissionVbs}} %>
{{/permissionVbs}}{{#serverPageLoad}}<%
{{serverPageLoad}}
%>
{{/serverPageLoad}}<%
{{keyCheckVbs}}Dim conn, cmd, rs, hv_refusal
' (a delete the site or the database refuses is told on the page, with the way back)
hv_refusal = ""
Set conn = {{openConnectionVbs}}
{{#multiDelete}}' The records chosen on the list page.
If Request.ServerVariables("REQUEST_METHOD") = "POST" And Request.Form("hv_multi") = "1" Then
	hv_RequireToken
	Dim hv_item, hv_keyValues
	' The selected records go together, or none when the database refuses one.
	hv_BeginWrites conn
	For hv_item = 1 To Request.Form("hv_key").Count
		hv_keyValues = hv_SplitKey(Request.Form("hv_key").Item(hv_item), {{keyCount}})
		If IsArray(hv_keyValues) Then hv_DeleteRecord conn, hv_keyValues
	Next
	hv_EndWrites conn, ""
	If hv_WriteFailed <> "" Then
		Response.Status = "409 Conflict"
		hv_refusal = hv_WriteFailed
	Else
{{pageEndVbs}}		conn.Close
		Response.Redirect {{listUrlVbs}}
	End If
End If

' Deletes one record of the selection by its keys; one the user may not delete (another's, an
' administrator's account) is left as it is.
Sub hv_DeleteRecord(conn, hv_keys)
	Dim hv_refused
{{auditBeforeVbs}}	hv_refused = {{deleteRoutine}}(conn, hv_keys)
{{auditAfterVbs}}End Sub
{{/multiDelete}}If Request.ServerVariables("REQUEST_METHOD") = "POST" And hv_refusal = "" Then
	hv_RequireToken
	Dim hv_refused
{{auditBeforeVbs}}	hv_refused = {{deleteRoutine}}(conn, {{deleteKeysVbs}})
	If hv_refused <> "" Then
		If hv_WriteFailed <> "" Then Response.Status = "409 Conflict" Else Response.Status = "403 Forbidden"
		hv_refusal = hv_refused
	Else
{{auditAfterVbs}}{{#tbl}}{{afterWriteVbs}}{{/tbl}}{{pageEndVbs}}		conn.Close
		Response.Redirect {{listUrlVbs}}
	End If
End If
If hv_refusal = "" Then
{{lookupLoadVbs}}Set cmd = hv_Command(conn, {{selectVbs}} & " WHERE " & {{keyWhereVbs}})
{{#keys}}hv_AddParam cmd, {{paramType}}, Request.QueryString("k{{k}}")
{{/keys}}Set rs = hv_Records(cmd, Empty)
{{recordLookupVbs}}End If
%>
{{#header}}<!--#include file="{{includePrefix}}header.asp"-->
{{/header}}<h1>{{captionHtml}}: {{t.DeleteHeading}}</h1>
<% If hv_refusal <> "" Then %>
<div class="box box-danger hv-box"><div class="box-body">
<%= hv_ErrorList(hv_refusal) %>
<p><a class="hv-back btn btn-default" href="{{listUrlAttr}}">{{t.BackToList}}</a></p>
</div></div>
<% ElseIf rs.EOF Then %>
<p class="hv-message alert alert-warning">{{t.NoRecords}}</p>
<% Else %>
<div class="box box-danger hv-box"><div class="box-body">
<div class="table-responsive"><table class="table table-bordered hv-record">
{{#formPages}}{{#fields}}<tr><th>{{captionHtml}}</th><td>{{cellHtml}}</td></tr>
{{/fields}}{{/formPages}}</table></div>
<form method="post" action="{{selfUrlAttr}}" class="hv-form">
{{#keys}}<input type="hidden" name="k{{k}}" value="<%= hv_Html(Request.QueryString("k{{k}}")) %>">
{{/keys}}<%= hv_TokenField() %>
<p>{{t.DeleteThisRecord}} <button type="submit" class="btn btn-danger">{{t.Delete}}</button> <a class="btn btn-default" href="{{listUrlAttr}}">{{t.Cancel}}</a></p>
</form>
</div></div>
<% End If %>
<%
If hv_refusal = "" Then rs.Close
conn.Close
%>
{{#header}}<!--#include file="{{includePrefix}}footer.asp"-->
{{/header}}{{pageEndHtml}}
