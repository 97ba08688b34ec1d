</main>
<footer class="hv-footer">{{footerHtml}}</footer>
</body>
</html>
