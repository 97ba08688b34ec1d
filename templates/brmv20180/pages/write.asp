<%
' {{objectCaptionText}}: the one routine that writes a record of the table and the one that deletes
' one. Every page and part that changes the table's records calls them, so that their guards
' hold on every path: the right and the owner, the user level and the administrators' accounts,
' the password's hash, the cleaned editor text, the server-set values, the file names, the
' field's checks and the audit entry.
{{routineVbs}}%>
