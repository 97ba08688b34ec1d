<%@ Language="VBScript" CodePage="65001" %>
{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}<%
' {{objectCaptionText}}: add page.
Response.CodePage = {{codePage}}
Response.Charset = {{charsetVbs}}
Dim hv_PageToDest: hv_PageToDest = {{toDestVbs}}
%>
<!--#include file="{{includePrefix}}functions.asp"-->
<!--#include file="{{includePrefix}}conn.asp"-->
{{writeIncludeHtml}}{{detailIncludeHtml}}{{#permissionVbs}}{{#account.session}}<!--#include file="{{includePrefix}}account.asp"-->
{{/account.session}}<% hv_RequirePermission {{permissionVbs}} %>
{{/permissionVbs}}{{#serverPageLoad}}<%
{{serverPageLoad}}
%>
{{/serverPageLoad}}<%
{{modalLookupVbs}}Dim conn, cmd, rs, hv_errors, hv_d, hv_v({{valueCount}})
hv_errors = ""
{{#tbl}}{{beforeVbs}}{{/tbl}}Set conn = {{openConnectionVbs}}
If Request.ServerVariables("REQUEST_METHOD") = "POST" Then
	hv_RequireToken
{{postVbs}}{{checkVbs}}{{#tbl}}{{checkVbs}}{{/tbl}}	If hv_errors = "" Then
{{saveVbs}}		' The record and its details are written together, or not at all.
		hv_BeginWrites conn
{{writeVbs}}		If hv_errors = "" Then
{{#tbl}}{{afterWriteVbs}}{{/tbl}}		End If
		hv_EndWrites conn, hv_errors
	End If
	If hv_errors = "" Then
{{auditAfterVbs}}{{pageEndVbs}}		conn.Close
		If hv_Modal Then Response.Redirect {{listUrlVbs}}
		Response.Redirect {{returnUrlVbs}}
	End If
Else
{{initialVbs}}{{#copy}}	If Request.QueryString("copy") = "1" Then
		Set cmd = hv_Command(conn, {{selectVbs}})
{{#keys}}		hv_AddParam cmd, {{paramType}}, Request.QueryString("k{{k}}")
{{/keys}}{{narrowVbs}}		Set rs = hv_Records(cmd, Empty)
		If Not rs.EOF Then
{{copyVbs}}		End If
		rs.Close
	End If
{{/copy}}End If
{{lookupLoadVbs}}{{#tbl}}{{loadVbs}}{{/tbl}}%>
{{#header}}<% If Not hv_Modal Then %><!--#include file="{{includePrefix}}header.asp"-->
<% End If %>{{/header}}<h1>{{captionHtml}}: {{t.AddHeading}}</h1>
<%= hv_ErrorList(hv_errors) %>
<div class="box box-success hv-box"><div class="box-body">
<form method="post" action="{{selfUrlAttr}}<% If hv_Modal Then %>?modal=1<% End If %>" class="hv-form form-horizontal"{{confirm}}{{enctype}} novalidate>
<%= hv_TokenField() %>
{{#hiddenFields}}{{controlHtml}}
{{/hiddenFields}}{{#formPages}}{{openHtml}}{{#fields}}<div class="form-group{{refusedClassHtml}}"><label class="col-sm-3 control-label" for="x{{i}}">{{captionHtml}}{{requiredHtml}}</label>
<div class="col-sm-9">{{controlHtml}}<span class="help-block hv-field-message">{{refusedMessageHtml}}</span></div></div>
{{/fields}}{{closeHtml}}{{/formPages}}{{#tbl}}{{formHtml}}{{/tbl}}<div class="form-group hv-form-buttons"><div class="col-sm-offset-3 col-sm-9"><button type="submit" class="btn btn-primary">{{t.Add}}</button> <a class="btn btn-default" href="{{listUrlAttr}}">{{t.Cancel}}</a></div></div>
</form>
</div></div>
{{#clientArgs.length}}<script>
var hv_ValidateArgs = window.hv_ValidateArgs || {};
{{#clientArgs}}hv_ValidateArgs["{{id}}"] = {{argsJs}};
{{/clientArgs}}</script>
{{/clientArgs.length}}<%
conn.Close
%>
{{pageFootHtml}}{{#header}}<% If Not hv_Modal Then %><!--#include file="{{includePrefix}}footer.asp"-->
<% End If %>{{/header}}{{pageEndHtml}}
