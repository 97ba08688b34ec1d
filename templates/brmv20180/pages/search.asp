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
{{/needsConnection}}{{#permissionVbs}}{{#account.session}}{{^needsConnection}}{{#account.useTable}}<!--#include file="{{includePrefix}}conn.asp"-->
{{/account.useTable}}{{/needsConnection}}<!--#include file="{{includePrefix}}account.asp"-->
{{/account.session}}<% hv_RequirePermission {{permissionVbs}} %>
{{/permissionVbs}}{{#serverPageLoad}}<%
{{serverPageLoad}}
%>
{{/serverPageLoad}}{{#header}}<% If Not hv_Modal Then %><!--#include file="{{includePrefix}}header.asp"-->
<% End If %>{{/header}}<h1>{{captionHtml}}</h1>
<form method="get" action="{{listUrlAttr}}" class="hv-form">
{{#formPages}}{{openHtml}}{{#fields}}<p><label for="z{{s}}">{{captionHtml}}</label>
{{controlHtml}}</p>
{{/fields}}{{closeHtml}}{{/formPages}}<p><button type="submit">{{t.Search}}</button> <a href="{{listUrlAttr}}">{{t.Cancel}}</a></p>
</form>
{{#header}}<% If Not hv_Modal Then %><!--#include file="{{includePrefix}}footer.asp"-->
<% End If %>{{/header}}{{pageEndHtml}}
