<%@ Language="VBScript" CodePage="65001" %>
{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}<%
' {{objectCaptionText}}: update page of the records chosen on the list.
Response.CodePage = {{codePage}}
Response.Charset = {{charsetVbs}}
Dim hv_PageToDest: hv_PageToDest = {{toDestVbs}}
%>
<!--#include file="{{includePrefix}}functions.asp"-->
<!--#include file="{{includePrefix}}conn.asp"-->
{{writeIncludeHtml}}{{#permissionVbs}}{{#account.session}}<!--#include file="{{includePrefix}}account.asp"-->
{{/account.session}}<% hv_RequirePermission {{permissionVbs}} %>
{{/permissionVbs}}<%
' The selection comes from the list's form only.
If Request.ServerVariables("REQUEST_METHOD") <> "POST" Then Response.Redirect {{listUrlVbs}}
hv_RequireToken
Dim conn, cmd, hv_step, hv_item, hv_keyValues, hv_chosen, hv_errors, hv_refusal, hv_v({{valueCount}})
hv_step = Request.Form("hv_step")
If Request.Form("hv_key").Count = 0 Then Response.Redirect {{listUrlVbs}}
{{#updateFields}}{{postVbs}}
{{/updateFields}}' Whether any field is to be changed.
hv_chosen = False
{{#updateFields}}If Request.Form("hv_c_{{n}}") = "1" Then hv_chosen = True
{{/updateFields}}' The chosen fields' new values are checked as on the edit page; a refused value shows the
' form again with the messages.
hv_errors = ""
Set conn = {{openConnectionVbs}}
If hv_chosen And (hv_step = "update" Or hv_step = "confirm") Then
	hv_errors = hv_AddErrors(hv_errors, {{checkRoutine}}(conn, "edit", Array(), hv_ChosenValues()))
	If hv_errors <> "" Then hv_step = ""
End If
If hv_step = "update" And hv_chosen Then
	' The selected records are changed together, or none when the database or a check of the
	' values refuses one of them.
	hv_refusal = ""
	hv_BeginWrites conn
	For hv_item = 1 To Request.Form("hv_key").Count
		hv_keyValues = hv_SplitKey(Request.Form("hv_key").Item(hv_item), {{keyCount}})
		If IsArray(hv_keyValues) Then hv_UpdateRecord conn, hv_keyValues
	Next
	hv_EndWrites conn, hv_refusal
	If hv_WriteFailed = "" And hv_refusal = "" Then
		conn.Close
		Response.Redirect {{listUrlVbs}}
	End If
	' (the messages of the record refused first)
	If hv_refusal <> "" Then hv_errors = hv_refusal Else hv_errors = hv_WriteFailed
	hv_step = ""
End If
If hv_step <> "confirm" Or Not hv_chosen Then hv_step = ""
{{lookupLoadVbs}}
' The chosen fields' new values, by field name.
Function hv_ChosenValues()
	Dim d
	Set d = hv_NewValues()
{{#updateFields}}	If Request.Form("hv_c_{{n}}") = "1" Then d({{nameVbs}}) = hv_v({{n}})
{{/updateFields}}	Set hv_ChosenValues = d
End Function

' Writes the chosen fields to one record of the selection, by its keys, through the table's write
' routine; a record the user may not change (another's, an administrator's account) is left as
' it is, while values refused for one record (a duplicate, say) keep the whole selection as it was.
Sub hv_UpdateRecord(conn, hv_keys)
	Dim hv_refused
	hv_refused = {{writeRoutine}}(conn, "edit", hv_keys, hv_ChosenValues())
	If hv_refusal = "" And hv_refused <> "" And (Not hv_WR_Guarded Or hv_WriteFailed <> "") Then hv_refusal = hv_refused
End Sub

' The selection and the chosen values, carried to the next step.
Sub hv_WriteCarried(hv_values)
	Dim i
	For i = 1 To Request.Form("hv_key").Count
		Response.Write "<input type=""hidden"" name=""hv_key"" value=""" & hv_Html(Request.Form("hv_key").Item(i)) & """>"
	Next
	If Not hv_values Then Exit Sub
{{#updateFields}}	If Request.Form("hv_c_{{n}}") = "1" Then Response.Write "<input type=""hidden"" name=""hv_c_{{n}}"" value=""1""><input type=""hidden"" name=""x{{n}}"" value=""" & hv_Html(hv_v({{n}})) & """>"
{{/updateFields}}End Sub
%>
{{#header}}<% If Not hv_Modal Then %><!--#include file="{{includePrefix}}header.asp"-->
<% End If %>{{/header}}<h1>{{captionHtml}}</h1>
<% If hv_step = "confirm" Then %>
<p class="hv-message">Update the <%= Request.Form("hv_key").Count %> selected records with these values?</p>
<form method="post" action="{{selfUrlAttr}}<% If hv_Modal Then %>?modal=1<% End If %>" class="hv-form hv-update-confirm">
<div class="table-responsive"><table class="table table-bordered hv-record">
{{#updateFields}}<% If Request.Form("hv_c_{{n}}") = "1" Then %><tr><th>{{captionHtml}}</th><td><%= hv_Html({{shownVbs}}) %></td></tr><% End If %>
{{/updateFields}}</table></div>
<input type="hidden" name="hv_step" value="update"><% hv_WriteCarried True %><%= hv_TokenField() %>
<p><button type="submit">Update</button> <a href="{{listUrlAttr}}">Cancel</a></p>
</form>
<% Else %>
<%= hv_ErrorList(hv_errors) %>
<p class="hv-message">Update the <%= Request.Form("hv_key").Count %> selected records: tick "change this field" for each field to change.</p>
<form method="post" action="{{selfUrlAttr}}<% If hv_Modal Then %>?modal=1<% End If %>" class="hv-form hv-update">
<div class="table-responsive"><table class="table table-bordered hv-record">
{{#updateFields}}<tr><th><label for="x{{n}}">{{captionHtml}}</label></th><td>{{controlHtml}} <label><input type="checkbox" name="hv_c_{{n}}" value="1"<% If Request.Form("hv_c_{{n}}") = "1" Then %> checked<% End If %>> change this field</label></td></tr>
{{/updateFields}}</table></div>
<input type="hidden" name="hv_step" value="{{firstStep}}"><% hv_WriteCarried False %><%= hv_TokenField() %>
<p><button type="submit">{{#confirm}}Next{{/confirm}}{{^confirm}}Update{{/confirm}}</button> <a href="{{listUrlAttr}}">Cancel</a></p>
</form>
<% End If %>
<%
conn.Close
%>
{{#header}}<% If Not hv_Modal Then %><!--#include file="{{includePrefix}}footer.asp"-->
<% End If %>{{/header}}{{pageEndHtml}}
