<%@ Language="VBScript" CodePage="65001" %>
{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}<%
' {{objectCaptionText}}: view page.
Response.CodePage = {{codePage}}
Response.Charset = {{charsetVbs}}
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
{{/keys}}Set rs = hv_Records(cmd, Empty)
{{recordLookupVbs}}Dim hv_exportAs: hv_exportAs = ""
{{#viewExport}}hv_exportAs = hv_Operator(Request.QueryString("export"), {{viewExport.formatsVbs}})
{{#viewExport.pdf}}If hv_exportAs = "pdf" And Not rs.EOF Then hv_ExportPdf rs, {{viewExport.nameVbs}}, {{viewExport.captionsVbs}}, {{viewExport.columnsVbs}}, 1
{{/viewExport.pdf}}If hv_exportAs <> "" And hv_exportAs <> "print" And Not rs.EOF Then hv_Export rs, hv_exportAs, {{viewExport.nameVbs}}, {{viewExport.captionsVbs}}, {{viewExport.columnsVbs}}, 1
{{/viewExport}}%>
{{#header}}<% If Not hv_Modal And hv_exportAs = "" Then %><!--#include file="{{includePrefix}}header.asp"-->
<% End If %>{{/header}}{{templateHeaderHtml}}<h1>{{captionHtml}}: {{t.ViewHeading}}</h1>
<% If rs.EOF Then %>
<p class="hv-message alert alert-warning">{{t.NoRecords}}</p>
<p class="hv-actions"><a class="hv-back btn btn-default btn-sm" href="{{listUrlAttr}}">{{t.BackToList}}</a></p>
<% Else %>
<div class="box box-info hv-box"><div class="box-header hv-record-actions">{{#viewActions}}{{rightsVbsHtml}}<div class="btn-group btn-group-sm">{{#actions}}{{ifHtml}}<a class="hv-{{kind}} btn {{btnClass}}" href="{{urlAttr}}?<%= hv_Html({{viewActions.keyQueryVbs}}) %>{{extra}}">{{labelHtml}}</a>{{endIfHtml}}{{/actions}}</div> {{/viewActions}}<a class="hv-back btn btn-default btn-sm" href="{{listUrlAttr}}">{{t.BackToList}}</a></div>
<div class="box-body">
{{#formPages}}{{openHtml}}<div class="table-responsive"><table class="table table-bordered hv-record">
{{#fields}}<tr><th>{{captionHtml}}</th><td>{{cellHtml}}</td></tr>
{{/fields}}</table></div>
{{closeHtml}}{{/formPages}}</div></div>
{{#tbl}}{{afterHtml}}{{/tbl}}<% End If %>
{{#recordPager}}{{recordPager.html}}
{{/recordPager}}{{#viewExport}}<% If hv_exportAs = "" Then %><div class="hv-export{{#dropdown}} hv-dropdown{{/dropdown}}">{{#dropdown}}<details><summary>{{t.Export}}</summary>{{/dropdown}}{{#formats}}<a class="hv-export-{{format}}" href="?export={{format}}<%= hv_Html({{viewExport.keyQueryVbs}}) %>">{{labelHtml}}</a> {{/formats}}{{#dropdown}}</details>{{/dropdown}}</div><% ElseIf hv_exportAs = "print" Then %><script>window.addEventListener("load", function () { window.print(); });</script><% End If %>
{{/viewExport}}<%
rs.Close
conn.Close
%>
{{pageFootHtml}}{{#header}}<% If Not hv_Modal And hv_exportAs = "" Then %><!--#include file="{{includePrefix}}footer.asp"-->
<% End If %>{{/header}}{{pageEndHtml}}
