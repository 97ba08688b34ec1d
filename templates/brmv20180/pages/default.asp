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
<%= hv_Menu() %>
</ul>
{{#header}}<!--#include file="footer.asp"-->
{{/header}}{{#events.pageUnloadedVbs}}<%
{{events.pageUnloadedVbs}}%>
{{/events.pageUnloadedVbs}}
