<%@ Language="VBScript" CodePage="65001" %>
{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}<%
' {{objectCaptionText}}: search page.
Response.CodePage = {{codePage}}
Response.Charset = {{charsetVbs}}
Dim hv_PageToDest: hv_PageToDest = {{toDestVbs}}
%>
<!--#include file="{{includePrefix}}functions.asp"-->
{{#needsConnection}}<!--#include file="{{includePrefix}}conn.asp"-->
<%
Dim conn
Set conn = {{openConnectionVbs}}
{{lookupLoadVbs}}conn.Close
%>
{{/needsConnection}}{{#permissionVbs}}{{^needsConnection}}{{#security.useTable}}<!--#include file="{{includePrefix}}conn.asp"-->
{{/security.useTable}}{{/needsConnection}}{{#account.session}}<!--#include file="{{includePrefix}}account.asp"-->
{{/account.session}}<% hv_RequirePermission {{permissionVbs}} %>
{{/permissionVbs}}{{#serverPageLoad}}<%
{{serverPageLoad}}
%>
{{/serverPageLoad}}{{#header}}<% If Not hv_Modal Then %><!--#include file="{{includePrefix}}header.asp"-->
<% End If %>{{/header}}<h1>{{captionHtml}}: {{t.SearchHeading}}</h1>
<div class="box box-primary hv-box"><div class="box-body">
<form method="get" action="{{listUrlAttr}}" class="hv-form form-horizontal">
{{#formPages}}{{openHtml}}{{#fields}}<div class="form-group"><label class="col-sm-3 control-label" for="z{{s}}">{{captionHtml}}</label>
<div class="col-sm-9 hv-search-controls">{{controlHtml}}</div></div>
{{/fields}}{{closeHtml}}{{/formPages}}<div class="form-group hv-form-buttons"><div class="col-sm-offset-3 col-sm-9"><button type="submit" class="btn btn-primary">{{t.Search}}</button> <a class="btn btn-default" href="{{listUrlAttr}}">{{t.Cancel}}</a></div></div>
</form>
</div></div>
{{#header}}<% If Not hv_Modal Then %><!--#include file="{{includePrefix}}footer.asp"-->
<% End If %>{{/header}}{{pageEndHtml}}
