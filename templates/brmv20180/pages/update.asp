<%@ Language="VBScript" CodePage="65001" %>
{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}<%
' {{objectCaptionText}}: update page of the records chosen on the list.
Response.CodePage = 65001
Response.Charset = "utf-8"
Dim hv_PageToDest: hv_PageToDest = {{toDestVbs}}
%>
<!--#include file="{{includePrefix}}functions.asp"-->
<!--#include file="{{includePrefix}}conn.asp"-->
{{#permissionVbs}}{{#account.session}}<!--#include file="{{includePrefix}}account.asp"-->
{{/account.session}}<% hv_RequirePermission {{permissionVbs}} %>
{{/permissionVbs}}<%
' The selection comes from the list's form only.
If Request.ServerVariables("REQUEST_METHOD") <> "POST" Then Response.Redirect {{listUrlVbs}}
hv_RequireToken
Dim conn, hv_step, hv_item, hv_keyValues, hv_chosen
hv_step = Request.Form("hv_step")
If Request.Form("hv_key").Count = 0 Then Response.Redirect {{listUrlVbs}}
' Whether any field is to be changed.
hv_chosen = False
{{#updateFields}}If Request.Form("hv_c_{{n}}") = "1" Then hv_chosen = True
{{/updateFields}}If hv_step = "update" And hv_chosen Then
	Set conn = hv_OpenConnection()
	For hv_item = 1 To Request.Form("hv_key").Count
		hv_keyValues = hv_SplitKey(Request.Form("hv_key").Item(hv_item), {{keyCount}})
		If IsArray(hv_keyValues) Then hv_UpdateRecord conn, hv_keyValues
	Next
	conn.Close
	Response.Redirect {{listUrlVbs}}
End If
If hv_step <> "confirm" Or Not hv_chosen Then hv_step = ""

' Writes the chosen fields to one record of the selection, by its keys.
Sub hv_UpdateRecord(conn, hv_keys)
	Dim cmd, hv_set
{{ownerSkipVbs}}	Set cmd = hv_Command(conn, "")
	hv_set = ""
{{#updateFields}}	If Request.Form("hv_c_{{n}}") = "1" Then hv_set = hv_Join(hv_set, {{setVbs}}, ", "): hv_AddParam cmd, {{paramType}}, Request.Form("x_{{n}}")
{{/updateFields}}	cmd.CommandText = {{updateStartVbs}} & hv_set & {{updateWhereVbs}}
{{#keys}}	hv_AddParam cmd, {{paramType}}, hv_keys({{k}})
{{/keys}}	cmd.Execute
End Sub

' The selection and the chosen values, carried to the next step.
Sub hv_WriteCarried(hv_values)
	Dim i
	For i = 1 To Request.Form("hv_key").Count
		Response.Write "<input type=""hidden"" name=""hv_key"" value=""" & hv_Html(Request.Form("hv_key").Item(i)) & """>"
	Next
	If Not hv_values Then Exit Sub
{{#updateFields}}	If Request.Form("hv_c_{{n}}") = "1" Then Response.Write "<input type=""hidden"" name=""hv_c_{{n}}"" value=""1""><input type=""hidden"" name=""x_{{n}}"" value=""" & hv_Html(Request.Form("x_{{n}}")) & """>"
{{/updateFields}}End Sub
%>
{{#header}}<!--#include file="{{includePrefix}}header.asp"-->
{{/header}}<h1>{{captionHtml}}</h1>
<% If hv_step = "confirm" Then %>
<p class="hv-message">Update the <%= Request.Form("hv_key").Count %> selected records with these values?</p>
<form method="post" action="{{selfUrlAttr}}" class="hv-form hv-update-confirm">
<div class="table-responsive"><table class="table table-bordered hv-record">
{{#updateFields}}<% If Request.Form("hv_c_{{n}}") = "1" Then %><tr><th>{{captionHtml}}</th><td><%= hv_Html(Request.Form("x_{{n}}")) %></td></tr><% End If %>
{{/updateFields}}</table></div>
<input type="hidden" name="hv_step" value="update"><% hv_WriteCarried True %><%= hv_TokenField() %>
<p><button type="submit">Update</button> <a href="{{listUrlAttr}}">Cancel</a></p>
</form>
<% Else %>
<p class="hv-message">Update the <%= Request.Form("hv_key").Count %> selected records: tick "change this field" for each field to change.</p>
<form method="post" action="{{selfUrlAttr}}" class="hv-form hv-update">
<div class="table-responsive"><table class="table table-bordered hv-record">
{{#updateFields}}<tr><th><label for="x_{{n}}">{{captionHtml}}</label></th><td><input type="text" id="x_{{n}}" name="x_{{n}}" value="<%= hv_Html(Request.Form("x_{{n}}")) %>"> <label><input type="checkbox" name="hv_c_{{n}}" value="1"<% If Request.Form("hv_c_{{n}}") = "1" Then %> checked<% End If %>> change this field</label></td></tr>
{{/updateFields}}</table></div>
<input type="hidden" name="hv_step" value="{{firstStep}}"><% hv_WriteCarried False %><%= hv_TokenField() %>
<p><button type="submit">{{#confirm}}Next{{/confirm}}{{^confirm}}Update{{/confirm}}</button> <a href="{{listUrlAttr}}">Cancel</a></p>
</form>
<% End If %>
{{#header}}<!--#include file="{{includePrefix}}footer.asp"-->
{{/header}}{{pageEndHtml}}
