<%@ Language="VBScript" CodePage="65001" %>
{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}<%
' {{objectCaptionText}}: edit page.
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
{{modalLookupVbs}}{{keyCheckVbs}}Dim conn, cmd, rs, hv_errors, hv_found, hv_d, hv_v({{valueCount}})
hv_errors = ""
hv_found = True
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
	Set cmd = hv_Command(conn, {{selectVbs}} & " WHERE " & {{keyWhereVbs}})
{{#keys}}	hv_AddParam cmd, {{paramType}}, Request.QueryString("k{{k}}")
{{/keys}}	Set rs = hv_Records(cmd, Empty)
	hv_found = Not rs.EOF
	If hv_found Then
{{loadVbs}}	End If
	rs.Close
End If
{{lookupLoadVbs}}{{#tbl}}{{loadVbs}}{{/tbl}}%>
{{#header}}<% If Not hv_Modal Then %><!--#include file="{{includePrefix}}header.asp"-->
<% End If %>{{/header}}<h1>{{captionHtml}}: {{t.EditHeading}}</h1>
<% If Not hv_found Then %>
<p class="hv-message alert alert-warning">{{t.NoRecords}}</p>
<% Else %>
<%= hv_ErrorList(hv_errors) %>
<div class="box box-warning hv-box"><div class="box-body">
<form method="post" action="{{selfUrlAttr}}<% If hv_Modal Then %>?modal=1<% End If %>" class="hv-form form-horizontal"{{confirm}}{{enctype}} novalidate>
{{#keys}}<input type="hidden" name="k{{k}}" value="<%= hv_Html(hv_Request("k{{k}}")) %>">
{{/keys}}<%= hv_TokenField() %>
{{#tbl}}{{hiddenHtml}}{{/tbl}}{{#hiddenFields}}{{controlHtml}}
{{/hiddenFields}}{{#formPages}}{{openHtml}}{{#fields}}<div class="form-group{{refusedClassHtml}}"><label class="col-sm-3 control-label" for="x{{i}}">{{captionHtml}}{{requiredHtml}}</label>
<div class="col-sm-9">{{controlHtml}}<span class="help-block hv-field-message">{{refusedMessageHtml}}</span></div></div>
{{/fields}}{{closeHtml}}{{/formPages}}{{#tbl}}{{formHtml}}{{/tbl}}<div class="form-group hv-form-buttons"><div class="col-sm-offset-3 col-sm-9"><button type="submit" class="btn btn-primary">{{t.Save}}</button> <a class="btn btn-default" href="{{listUrlAttr}}">{{t.Cancel}}</a></div></div>
</form>
</div></div>
{{#recordPager}}{{recordPager.html}}
{{/recordPager}}{{#clientArgs.length}}<script>
var hv_ValidateArgs = window.hv_ValidateArgs || {};
{{#clientArgs}}hv_ValidateArgs["{{id}}"] = {{argsJs}};
{{/clientArgs}}</script>
{{/clientArgs.length}}<% End If %>
<%
conn.Close
%>
{{pageFootHtml}}{{#header}}<% If Not hv_Modal Then %><!--#include file="{{includePrefix}}footer.asp"-->
<% End If %>{{/header}}{{pageEndHtml}}
