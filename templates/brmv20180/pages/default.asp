<%@ Language="VBScript" CodePage="65001" %>
{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}<%
Response.CodePage = {{codePage}}
Response.Charset = {{charsetVbs}}
Dim hv_PageToDest: hv_PageToDest = ""
%>
<!--#include file="functions.asp"-->
{{#startUrlVbs}}<% Response.Redirect {{startUrlVbs}} %>
{{/startUrlVbs}}{{#header}}<!--#include file="header.asp"-->
{{/header}}<h1>{{titleHtml}}</h1>
<ul class="hv-start">
{{#menu}}{{#loginOnly}}<% If Session("hv_Status") = "login" Then %>{{/loginOnly}}<li class="hv-menu-level-{{level}}">{{#link}}<a href="{{hrefAttr}}">{{/link}}{{captionHtml}}{{#link}}</a>{{/link}}</li>{{#loginOnly}}<% End If %>{{/loginOnly}}
{{/menu}}</ul>
{{#header}}<!--#include file="footer.asp"-->
{{/header}}{{#events.pageUnloadedVbs}}<%
{{events.pageUnloadedVbs}}%>
{{/events.pageUnloadedVbs}}
