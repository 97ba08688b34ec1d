</main>
</div></div>
<footer class="main-footer hv-footer">{{footerHtml}}</footer>
</div>
</body>
</html>
