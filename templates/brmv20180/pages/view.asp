<%@ Language="VBScript" CodePage="65001" %>
{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}<%
' {{objectCaptionText}}: view page.
Response.CodePage = 65001
Response.Charset = "utf-8"
Dim hv_PageToDest: hv_PageToDest = {{toDestVbs}}
%>
<!--#include file="{{includePrefix}}functions.asp"-->
<!--#include file="{{includePrefix}}conn.asp"-->
{{#permissionVbs}}{{#account.session}}<!--#include file="{{includePrefix}}account.asp"-->
{{/account.session}}<% hv_RequirePermission {{permissionVbs}} %>
{{/permissionVbs}}{{#serverPageLoad}}<%
{{serverPageLoad}}
%>
{{/serverPageLoad}}<%
{{keyCheckVbs}}Dim conn, cmd, rs
Set conn = {{openConnectionVbs}}
{{lookupLoadVbs}}Set cmd = hv_Command(conn, {{selectVbs}} & " WHERE " & {{keyWhereVbs}})
{{#keys}}hv_AddParam cmd, {{paramType}}, Request.QueryString("k{{k}}")
{{/keys}}Set rs = cmd.Execute()
%>
{{#header}}<% If Not hv_Modal Then %><!--#include file="{{includePrefix}}header.asp"-->
<% End If %>{{/header}}{{templateHeaderHtml}}<h1>{{captionHtml}}: {{t.ViewHeading}}</h1>
<% If rs.EOF Then %>
<p class="hv-message alert alert-warning">{{t.NoRecords}}</p>
<% Else %>
<div class="box box-info hv-box"><div class="box-body">
{{#formPages}}{{openHtml}}<div class="table-responsive"><table class="table table-bordered hv-record">
{{#fields}}<tr><th>{{captionHtml}}</th><td>{{cellHtml}}</td></tr>
{{/fields}}</table></div>
{{closeHtml}}{{/formPages}}</div></div>
{{#tbl}}{{afterHtml}}{{/tbl}}<% End If %>
{{#recordPager}}{{recordPager.html}}
{{/recordPager}}<p class="hv-actions"><a class="btn btn-default" href="{{listUrlAttr}}">{{t.BackToList}}</a></p>
<%
rs.Close
conn.Close
%>
{{pageFootHtml}}{{#header}}<% If Not hv_Modal Then %><!--#include file="{{includePrefix}}footer.asp"-->
<% End If %>{{/header}}{{pageEndHtml}}
