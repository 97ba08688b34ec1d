<%@ Language="VBScript" CodePage="65001" %>
{{#includeFiles}}{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}<%
' {{objectCaptionText}}: custom file.
Response.CodePage = {{codePage}}
Response.Charset = {{charsetVbs}}
Dim hv_PageToDest: hv_PageToDest = {{toDestVbs}}
%>
<!--#include file="{{includePrefix}}functions.asp"-->
<!--#include file="{{includePrefix}}conn.asp"-->
{{#permissionVbs}}{{#account.session}}<!--#include file="{{includePrefix}}account.asp"-->
{{/account.session}}<% hv_RequirePermission {{permissionVbs}} %>
{{/permissionVbs}}{{#header}}<!--#include file="{{includePrefix}}header.asp"-->
{{/header}}{{#headingHtml}}<h1>{{headingHtml}}</h1>
{{/headingHtml}}{{#contentVbs}}<%
{{contentVbs}}
%>
{{/contentVbs}}{{pageFootHtml}}{{#header}}<!--#include file="{{includePrefix}}footer.asp"-->
{{/header}}{{pageEndHtml}}{{/includeFiles}}{{^includeFiles}}{{#contentVbs}}<%
{{contentVbs}}
%>
{{/contentVbs}}{{/includeFiles}}
