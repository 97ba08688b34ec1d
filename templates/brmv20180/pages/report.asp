<%@ Language="VBScript" CodePage="65001" %>
{{#optionExplicit}}<% Option Explicit %>
{{/optionExplicit}}<%
' {{objectCaptionText}}: report page.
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
Dim conn, cmd, rs, hv_lv, hv_k, hv_first
' The summaries of each level (0: the whole report) and summary field, and each level's
' record count, group key and shown group value.
Dim hv_rptSum({{accumulatorTop}}), hv_rptCnt({{accumulatorTop}}), hv_rptMin({{accumulatorTop}}), hv_rptMax({{accumulatorTop}})
Dim hv_rptCount({{levelTop}}), hv_rptKeyOf({{levelTop}}), hv_rptNew({{levelTop}}), hv_rptShown({{levelTop}})
Set conn = hv_OpenConnection()
Set cmd = hv_Command(conn, {{selectVbs}})
Set rs = hv_Records(cmd, Empty)
%>
{{#header}}<!--#include file="{{includePrefix}}header.asp"-->
{{/header}}<h1>{{captionHtml}}</h1>
<div class="table-responsive"><table class="table table-bordered hv-table hv-report">
<thead><tr>{{#headColumns}}<th>{{headHtml}}</th>{{/headColumns}}</tr></thead>
<tbody>
<%
hv_RptReset 0
hv_first = True
Do While Not rs.EOF
{{keysVbs}}	hv_lv = 0
	For hv_k = 1 To {{levelCount}}
		If hv_first Then
			hv_lv = 1
			Exit For
		ElseIf hv_rptNew(hv_k) <> hv_rptKeyOf(hv_k) Then
			hv_lv = hv_k
			Exit For
		End If
	Next
	If hv_lv > 0 Then
		If Not hv_first Then
			For hv_k = {{levelCount}} To hv_lv Step -1
				hv_RptClose hv_k
			Next
		End If
		For hv_k = hv_lv To {{levelCount}}
			hv_rptKeyOf(hv_k) = hv_rptNew(hv_k)
			hv_RptReset hv_k
			hv_RptOpen hv_k
		Next
	End If
	hv_first = False
{{accumulateVbs}}	For hv_k = 0 To {{levelCount}}
		hv_rptCount(hv_k) = hv_rptCount(hv_k) + 1
	Next
{{#detail}}%>
<tr class="hv-report-detail">{{#detailCells}}<td>{{cellHtml}}</td>{{/detailCells}}</tr>
<%
{{/detail}}	rs.MoveNext
Loop
If Not hv_first Then
	For hv_k = {{levelCount}} To 1 Step -1
		hv_RptClose hv_k
	Next
End If
%>
{{grandSummaryHtml}}</tbody>
</table></div>
<%
rs.Close
conn.Close
%>
{{pageFootHtml}}{{#header}}<!--#include file="{{includePrefix}}footer.asp"-->
{{/header}}{{pageEndHtml}}<%
' A group's header row, as its first record is read.
Sub hv_RptOpen(level)
	Select Case level
{{#levels}}	Case {{level}}
		{{keepVbs}}
%>
{{headerHtml}}<%
{{/levels}}	Case Else
	End Select
End Sub

' A group's summary, once its last record has been read.
Sub hv_RptClose(level)
	Select Case level
{{#levels}}	Case {{level}}
%>
{{summaryHtml}}<%
{{/levels}}	Case Else
	End Select
End Sub

' A record's value of summary field j, added to every level's summaries.
Sub hv_RptAdd(j, v)
	Dim k, i, d
	If IsNull(v) Or IsEmpty(v) Then Exit Sub
	If Not IsNumeric(v) Then Exit Sub
	d = CDbl(v)
	For k = 0 To {{levelCount}}
		i = k * {{summaryCount}} + j
		If hv_rptCnt(i) = 0 Then
			hv_rptMin(i) = d
			hv_rptMax(i) = d
		Else
			If d < hv_rptMin(i) Then hv_rptMin(i) = d
			If d > hv_rptMax(i) Then hv_rptMax(i) = d
		End If
		hv_rptSum(i) = hv_rptSum(i) + d
		hv_rptCnt(i) = hv_rptCnt(i) + 1
	Next
End Sub

' A level's summaries start again with its next group.
Sub hv_RptReset(level)
	Dim j, i
	hv_rptCount(level) = 0
	For j = 0 To {{summaryCount}} - 1
		i = level * {{summaryCount}} + j
		hv_rptSum(i) = 0
		hv_rptCnt(i) = 0
		hv_rptMin(i) = Empty
		hv_rptMax(i) = Empty
	Next
End Sub

Function hv_RptAvg(i)
	hv_RptAvg = Empty
	If hv_rptCnt(i) > 0 Then hv_RptAvg = hv_rptSum(i) / hv_rptCnt(i)
End Function

' A grouping value as compared with the group's: Null differs from every text.
Function hv_RptKey(v)
	If IsNull(v) Then
		hv_RptKey = "N"
	Else
		hv_RptKey = "V" & CStr(v)
	End If
End Function
%>
