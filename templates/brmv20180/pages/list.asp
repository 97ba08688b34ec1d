<%@ Language="VBScript" CodePage="65001" %>
{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}<%
' {{objectCaptionText}}: list page.
Response.CodePage = {{codePage}}
Response.Charset = {{charsetVbs}}
Dim hv_PageToDest: hv_PageToDest = {{toDestVbs}}
%>
<!--#include file="{{includePrefix}}functions.asp"-->
<!--#include file="{{includePrefix}}conn.asp"-->
{{writeIncludeHtml}}{{#permissionVbs}}{{#account.session}}<!--#include file="{{includePrefix}}account.asp"-->
{{/account.session}}<% hv_RequirePermission {{permissionVbs}} %>
{{/permissionVbs}}{{#serverPageLoad}}<%
{{serverPageLoad}}
%>
{{/serverPageLoad}}<%
Dim conn, cmd, rs, sql, where, start, pageSize, n
Dim hv_w0, hv_searched, hv_psearch, hv_psearchtype, hv_orderBy, hv_keep, hv_total, hv_exportAs
hv_keep = {{keepNamesVbs}}
{{rightsVbs}}hv_exportAs = hv_Operator(Request.QueryString("export"), {{exportFormatsVbs}})
{{aggregateDim}}pageSize = hv_PageSize(Request.QueryString("size"), {{pageSize}}, {{pageSizesVbs}})
start = hv_PositiveInt(Request.QueryString("start"), 1)
Set conn = {{openConnectionVbs}}
{{lookupLoadVbs}}{{#tbl}}{{beforeVbs}}{{/tbl}}sql = {{selectVbs}}
Set cmd = hv_Command(conn, "")
where = ""
{{whereVbs}}If hv_exportAs <> "" And {{exportAllVbs}} Then
	start = 1
	pageSize = 2147483647
End If
{{#numericPager}}If hv_exportAs = "" Then
	cmd.CommandText = {{countVbs}}
	If where <> "" Then cmd.CommandText = cmd.CommandText & " WHERE " & where
	hv_total = hv_Count(cmd)
End If
{{/numericPager}}If where <> "" Then sql = sql & " WHERE " & where
{{orderVbs}}' The page's records only (without the count, one more tells whether a next page follows).
cmd.CommandText = hv_PageSql(sql, {{pagingKindVbs}}, start, pageSize{{^numericPager}} + 1{{/numericPager}})
{{^pageLookupVbs}}Set rs = hv_Records(cmd, Empty)
{{/pageLookupVbs}}{{#pageLookupVbs}}' (read ahead for the labels of the values it shows, then from its first record)
Set rs = Server.CreateObject("ADODB.Recordset")
rs.CursorLocation = 3
hv_Records cmd, rs
{{pageLookupVbs}}{{/pageLookupVbs}}{{recordsetSelectedVbs}}n = 1
Do While n < hv_PageSkip({{pagingKindVbs}}, start) And Not rs.EOF
	rs.MoveNext
	n = n + 1
Loop
{{#emailExport}}If hv_exportAs = "email" Then hv_EmailExport rs, {{exportNameVbs}}, {{exportCaptionsVbs}}, {{exportColumnsVbs}}, pageSize, {{emailExport.backVbs}}
{{/emailExport}}{{#pdfExport}}If hv_exportAs = "pdf" Then hv_ExportPdf rs, {{exportNameVbs}}, {{exportCaptionsVbs}}, {{exportColumnsVbs}}, pageSize
{{/pdfExport}}If hv_exportAs <> "" And hv_exportAs <> "print" Then hv_Export rs, hv_exportAs, {{exportNameVbs}}, {{exportCaptionsVbs}}, {{exportColumnsVbs}}, pageSize
%>
{{#header}}<% If hv_exportAs = "" Then %>
<!--#include file="{{includePrefix}}header.asp"-->
<% End If %>
{{/header}}{{templateHeaderHtml}}<h1>{{captionHtml}}</h1>
<div class="box box-primary hv-box hv-list-box"><div class="box-body">
{{#tbl}}{{topHtml}}{{linksHtml}}{{/tbl}}{{#quickSearch}}<form method="get" action="{{selfUrlAttr}}" class="hv-quick-search form-inline">
<input type="search" name="psearch" value="<%= hv_Html(hv_psearch) %>" aria-label="Search" class="form-control input-sm">
<select name="psearchtype" class="form-control input-sm"><option value="="<%= hv_Selected(hv_psearchtype, "=") %>>Exact match</option><option value="AND"<%= hv_Selected(hv_psearchtype, "AND") %>>All words</option><option value="OR"<%= hv_Selected(hv_psearchtype, "OR") %>>Any word</option></select>
<button type="submit" class="btn btn-default btn-sm">{{t.Search}}</button> <a class="btn btn-link btn-sm" href="{{selfUrlAttr}}">{{t.ShowAll}}</a>
</form>
{{/quickSearch}}{{#extendedSearch}}<form method="get" action="{{selfUrlAttr}}" class="hv-form hv-extended-search">
<table class="hv-search-table table table-condensed">
{{#rows}}<tr>{{#cells}}<th><label for="z{{s}}">{{captionHtml}}</label></th><td>{{controlHtml}}</td>{{/cells}}</tr>
{{/rows}}</table>
<p><button type="submit" class="btn btn-primary btn-sm">{{t.Search}}</button></p>
</form>
{{/extendedSearch}}{{#addUrlAttr}}{{offer.add.open}}<p class="hv-actions"><a class="hv-add btn btn-success btn-sm" href="{{addUrlAttr}}">{{t.Add}}</a></p>{{offer.add.close}}
{{/addUrlAttr}}{{#searchUrlAttr}}{{offer.search.open}}<p class="hv-actions"><a class="hv-search btn btn-default btn-sm" href="{{searchUrlAttr}}">{{t.AdvancedSearch}}</a></p>{{offer.search.close}}
{{/searchUrlAttr}}{{#sortReset}}<% If hv_sortKeys <> "" And hv_exportAs = "" Then %><p class="hv-actions"><a class="hv-sort-reset btn btn-link btn-sm" href="?<%= Replace(Mid(hv_KeepQuery(hv_keep), 2), "&", "&amp;") %>">{{t.ResetSort}}</a></p><% End If %>
{{/sortReset}}{{#blankMessage}}<% If Not hv_searched Then %><p class="hv-message alert alert-info">Please enter search criteria.</p><% End If %>
{{/blankMessage}}{{#exportLinks}}<% If hv_exportAs = "" Then %><div class="hv-export{{#dropdown}} hv-dropdown{{/dropdown}}">{{#dropdown}}<details><summary>{{t.Export}}</summary>{{/dropdown}}{{#formats}}<a class="hv-export-{{format}}" href="?export={{format}}<%= hv_KeepQuery({{searchNamesVbs}}) %>&amp;start=<%= start %>">{{labelHtml}}</a> {{/formats}}{{#dropdown}}</details>{{/dropdown}}</div><% End If %>
{{/exportLinks}}{{#emailExport}}<% If hv_exportAs = "" Then %><details class="hv-export-email"><summary>Email</summary><form method="post" action="?export=email<%= hv_KeepQuery({{searchNamesVbs}}) %>&amp;start=<%= start %>" class="hv-form">
<%= hv_TokenField() %>
<p><label for="hv_recipient">Recipient</label> <input type="email" id="hv_recipient" name="hv_recipient"{{recipientValueAttr}} required></p>
<p><label for="hv_subject">Subject</label> <input type="text" id="hv_subject" name="hv_subject" value="{{captionHtml}}"></p>
<p><label for="hv_message">Message</label> <textarea id="hv_message" name="hv_message"></textarea></p>
<p><button type="submit" class="btn btn-primary btn-sm">Send</button></p></form></details>
<% If Request.QueryString("mailed") = "1" Then %><p class="hv-message alert alert-success">The message has been sent.</p><% ElseIf Request.QueryString("mailed") = "2" Then %><p class="hv-message hv-error alert alert-danger">The e-mail address is not valid.</p><% ElseIf Request.QueryString("mailed") = "3" Then %><p class="hv-message hv-error alert alert-danger">Please log in to send e-mail.</p><% ElseIf Request.QueryString("mailed") = "4" Then %><p class="hv-message hv-error alert alert-danger">No more messages can be sent today.</p><% ElseIf Request.QueryString("mailed") = "0" Then %><p class="hv-message hv-error alert alert-danger">The message could not be sent.</p><% End If %>
<% End If %>
{{/emailExport}}{{#multiDelete}}<% If hv_exportAs = "" Then %>{{offer.delete.open}}<form id="hv-multi-delete" method="post" action="{{deleteUrlAttr}}" onsubmit="return window.confirm('Delete the selected records?');"><input type="hidden" name="hv_multi" value="1"><%= hv_TokenField() %><p class="hv-actions"><button type="submit" class="btn btn-danger btn-sm">Delete selected records</button></p></form>{{offer.delete.close}}<% End If %>
{{/multiDelete}}{{#multiUpdate}}<% If hv_exportAs = "" Then %>{{offer.edit.open}}{{formHtml}}{{modalHtml}}{{offer.edit.close}}<% End If %>
{{/multiUpdate}}{{#userActions}}<% Dim hv_admin: hv_admin = (hv_exportAs = "" And hv_UserLevelId() = -1)
If hv_admin Then %><form id="hv-user-actions" method="post" action="{{urlAttr}}"><%= hv_TokenField() %><input type="hidden" name="return" value="<%= hv_Html(Request.ServerVariables("URL")) %>"></form><% End If %>
{{/userActions}}<% If hv_exportAs = "print" Then %><script>window.addEventListener("load", function () { window.print(); });</script><% End If %>
{{#topPager}}<% If hv_exportAs = "" Then %><div class="hv-pager hv-pager-top">{{#pagerDropdown}}<details class="hv-pager-dropdown"><summary class="btn btn-default btn-sm">{{t.Page}} <%= Int((start - 1) / pageSize) + 1 %> <span class="caret"></span></summary><span class="hv-dropdown-menu">{{/pagerDropdown}}
{{#numericPager}}<%= hv_NumericPager(start, pageSize, hv_total, hv_KeepQuery({{searchNamesVbs}})) %>
{{/numericPager}}{{^numericPager}}<ul class="pager"><% If start > 1 Then %><li class="previous"><a href="?start=<%= hv_Max(1, start - pageSize) %><%= hv_KeepQuery({{searchNamesVbs}}) %>">{{t.Previous}}</a></li><% End If %>
<% If Not rs.EOF Then %><li class="next"><a href="?start=<%= start + pageSize %><%= hv_KeepQuery({{searchNamesVbs}}) %>">{{t.Next}}</a></li><% End If %></ul>
{{/numericPager}}{{#pagerDropdown}}</span></details>{{/pagerDropdown}}</div><% End If %>
{{/topPager}}{{#cards}}<div class="hv-cards" style="display:grid;grid-template-columns:repeat({{perRow}},minmax(0,1fr));gap:1em"{{highlightAttr}}>
<%
n = 0
Do While Not rs.EOF And n < pageSize
{{rowRenderingVbs}}%>
<div class="hv-card box box-solid"><div class="box-body">{{#selectRows}}{{openHtml}}<input type="checkbox" name="hv_key" value="<%= hv_Html(hv_KeyText(Array({{keyValuesVbs}}))) %>" form="{{formId}}" aria-label="Select">{{closeHtml}}{{/selectRows}}{{#rowNumbers}}<div class="hv-rownum"><%= start + n %></div>{{/rowNumbers}}<dl>{{#columns}}<dt>{{headHtml}}</dt><dd>{{cellHtml}}</dd>{{/columns}}</dl>{{#recordLinks}}<% If hv_exportAs = "" Then %><div class="hv-links btn-group btn-group-xs">{{#links}}{{openHtml}}{{#inlineDeletePost}}<form method="post" action="{{urlAttr}}?<%= {{keyQueryExpr}} %>" class="hv-inline-delete" data-hv-confirm="{{t.DeleteThisRecord}}" onsubmit="return window.confirm(this.getAttribute('data-hv-confirm'));"><%= hv_TokenField() %>{{inlineDeletePost.keyFieldsHtml}}<button type="submit" class="{{linkClass}} btn btn-danger">{{labelHtml}}</button></form>{{/inlineDeletePost}}{{^inlineDeletePost}}<a class="{{linkClass}} btn {{#dangerLink}}btn-danger{{/dangerLink}}{{^dangerLink}}btn-default{{/dangerLink}}" href="{{urlAttr}}?<%= {{keyQueryExpr}} %>{{extra}}">{{labelHtml}}</a>{{/inlineDeletePost}}{{closeHtml}} {{/links}}</div><% End If %>{{/recordLinks}}{{#userActions}}<div class="hv-user-actions"><% If hv_admin Then %>{{#buttons}}<button type="submit" form="hv-user-actions" name="hv_do" value="{{valueHtml}}" class="btn btn-default btn-xs">{{labelHtml}}</button> {{/buttons}}<% End If %></div>{{/userActions}}</div></div>
<%
{{accumulateVbs}}	n = n + 1
	rs.MoveNext
Loop
%>
</div>
{{/cards}}{{#table}}{{#tbl}}{{gridOpenHtml}}{{/tbl}}<div class="table-responsive"><table class="table table-bordered table-hover hv-table"{{highlightAttr}}>
<thead><tr>{{#selectRows}}<th class="hv-select"><input type="checkbox" aria-label="Select all" onclick="var b = document.querySelectorAll('input[name=hv_key]'); for (var i = 0; i < b.length; i++) b[i].checked = this.checked;"></th>{{/selectRows}}{{#rowNumbers}}<th class="hv-rownum"></th>{{/rowNumbers}}{{#recordLinksLeft}}<th></th>{{/recordLinksLeft}}{{#columns}}<th{{headAttr}}>{{headHtml}}</th>{{/columns}}{{#recordLinksRight}}<th></th>{{/recordLinksRight}}{{#userActions}}<th></th>{{/userActions}}</tr></thead>
<tbody>
{{#tbl}}{{blankRowsHtml}}{{/tbl}}<%
n = 0
Do While Not rs.EOF And n < pageSize
{{#tbl}}{{rowSetupVbs}}{{/tbl}}{{rowRenderingVbs}}%>
<tr>{{#selectRows}}<td class="hv-select">{{openHtml}}<input type="checkbox" name="hv_key" value="<%= hv_Html(hv_KeyText(Array({{keyValuesVbs}}))) %>" form="{{formId}}" aria-label="Select">{{closeHtml}}</td>{{/selectRows}}{{#rowNumbers}}<td class="hv-rownum"><%= start + n %></td>{{/rowNumbers}}{{#recordLinksLeft}}<td class="hv-links">{{#dropdown}}<details class="hv-dropdown"><summary class="btn btn-default btn-xs">&#8942;</summary><div class="hv-dropdown-menu">{{/dropdown}}{{^dropdown}}<div class="btn-group btn-group-xs hv-row-actions">{{/dropdown}}{{#links}}{{openHtml}}{{#inlineDeletePost}}<form method="post" action="{{urlAttr}}?<%= {{keyQueryExpr}} %>" class="hv-inline-delete" data-hv-confirm="{{t.DeleteThisRecord}}" onsubmit="return window.confirm(this.getAttribute('data-hv-confirm'));"><%= hv_TokenField() %>{{inlineDeletePost.keyFieldsHtml}}<button type="submit" class="{{linkClass}} btn btn-danger">{{labelHtml}}</button></form>{{/inlineDeletePost}}{{^inlineDeletePost}}<a class="{{linkClass}} btn {{#dangerLink}}btn-danger{{/dangerLink}}{{^dangerLink}}btn-default{{/dangerLink}}" href="{{urlAttr}}?<%= {{keyQueryExpr}} %>{{extra}}">{{labelHtml}}</a>{{/inlineDeletePost}}{{closeHtml}} {{/links}}</div>{{#dropdown}}</details>{{/dropdown}}</td>{{/recordLinksLeft}}{{#columns}}<td{{cellAttr}}>{{cellHtml}}</td>{{/columns}}{{#recordLinksRight}}<td class="hv-links">{{#dropdown}}<details class="hv-dropdown"><summary class="btn btn-default btn-xs">&#8942;</summary><div class="hv-dropdown-menu">{{/dropdown}}{{^dropdown}}<div class="btn-group btn-group-xs hv-row-actions">{{/dropdown}}{{#links}}{{openHtml}}{{#inlineDeletePost}}<form method="post" action="{{urlAttr}}?<%= {{keyQueryExpr}} %>" class="hv-inline-delete" data-hv-confirm="{{t.DeleteThisRecord}}" onsubmit="return window.confirm(this.getAttribute('data-hv-confirm'));"><%= hv_TokenField() %>{{inlineDeletePost.keyFieldsHtml}}<button type="submit" class="{{linkClass}} btn btn-danger">{{labelHtml}}</button></form>{{/inlineDeletePost}}{{^inlineDeletePost}}<a class="{{linkClass}} btn {{#dangerLink}}btn-danger{{/dangerLink}}{{^dangerLink}}btn-default{{/dangerLink}}" href="{{urlAttr}}?<%= {{keyQueryExpr}} %>{{extra}}">{{labelHtml}}</a>{{/inlineDeletePost}}{{closeHtml}} {{/links}}</div>{{#dropdown}}</details>{{/dropdown}}</td>{{/recordLinksRight}}{{#userActions}}<td class="hv-user-actions"><% If hv_admin Then %>{{#buttons}}<button type="submit" form="hv-user-actions" name="hv_do" value="{{valueHtml}}" class="btn btn-default btn-xs">{{labelHtml}}</button> {{/buttons}}<% End If %></td>{{/userActions}}</tr>
<%
{{accumulateVbs}}	n = n + 1
	rs.MoveNext
Loop
%>
</tbody>
{{#aggregateRow}}<tfoot><tr>{{#selectRows}}<td></td>{{/selectRows}}{{#rowNumbers}}<td></td>{{/rowNumbers}}{{#recordLinksLeft}}<td></td>{{/recordLinksLeft}}{{#cells}}<td>{{cellHtml}}</td>{{/cells}}{{#recordLinksRight}}<td></td>{{/recordLinksRight}}{{#userActions}}<td></td>{{/userActions}}</tr></tfoot>
{{/aggregateRow}}</table></div>
{{#tbl}}{{gridCloseHtml}}{{/tbl}}{{/table}}{{#bottomPager}}<% If hv_exportAs = "" Then %><div class="hv-pager">{{#pagerDropdown}}<details class="hv-pager-dropdown"><summary class="btn btn-default btn-sm">{{t.Page}} <%= Int((start - 1) / pageSize) + 1 %> <span class="caret"></span></summary><span class="hv-dropdown-menu">{{/pagerDropdown}}
{{#numericPager}}<%= hv_NumericPager(start, pageSize, hv_total, hv_KeepQuery({{searchNamesVbs}})) %>
{{/numericPager}}{{^numericPager}}<ul class="pager"><% If start > 1 Then %><li class="previous"><a href="?start=<%= hv_Max(1, start - pageSize) %><%= hv_KeepQuery({{searchNamesVbs}}) %>">{{t.Previous}}</a></li><% End If %>
<% If Not rs.EOF Then %><li class="next"><a href="?start=<%= start + pageSize %><%= hv_KeepQuery({{searchNamesVbs}}) %>">{{t.Next}}</a></li><% End If %></ul>
{{/numericPager}}{{#pagerDropdown}}</span></details>{{/pagerDropdown}}</div><% End If %>
{{/bottomPager}}{{#pageSizes}}<% If hv_exportAs = "" Then %><form method="get" action="{{selfUrlAttr}}" class="hv-page-size form-inline">
<select name="size" data-hv-submit="1" class="form-control input-sm">{{#sizes}}<option value="{{size}}"<%= hv_Selected(hv_SizeText(pageSize), {{sizeVbs}}) %>>{{label}}</option>{{/sizes}}</select>
</form><% End If %>
{{/pageSizes}}</div></div>
<%
rs.Close
conn.Close
%>
{{pageFootHtml}}{{#header}}<% If hv_exportAs = "" Then %>
<!--#include file="{{includePrefix}}footer.asp"-->
<% End If %>
{{/header}}{{pageEndHtml}}
