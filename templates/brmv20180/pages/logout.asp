<%@ Language="VBScript" CodePage="65001" %>
<%
' Signs the user out and goes back to the login page.
Session.Contents.RemoveAll
Session.Abandon
Response.Redirect "login.asp"
%>
