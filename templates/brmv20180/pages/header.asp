<!DOCTYPE html>
<html{{langAttr}}>
<head>
<meta charset="{{charsetHtml}}">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{{titleHtml}}</title>
{{#siteIconHref}}<link rel="icon" href="<%= hv_PageToDest %>{{siteIconHref}}">
{{/siteIconHref}}{{#frameworkCss}}<link rel="stylesheet" href="<%= hv_PageToDest %>{{hrefAttr}}">
{{/frameworkCss}}<link rel="stylesheet" href="<%= hv_PageToDest %>css/brimvale.css">
<link rel="stylesheet" href="<%= hv_PageToDest %>css/site.css">
{{#bundleCss}}<link rel="stylesheet" href="<%= hv_PageToDest %>css/bundle.min.css">
{{/bundleCss}}{{#projectCssHref}}<link rel="stylesheet" href="<%= hv_PageToDest %>{{projectCssHref}}">
{{/projectCssHref}}<script src="<%= hv_PageToDest %>js/brimvale.js"></script>
{{#bundleJs}}<script src="<%= hv_PageToDest %>js/bundle.min.js"></script>
{{/bundleJs}}{{#clientGlobalCode}}<script>
{{clientGlobalCode}}
</script>
{{/clientGlobalCode}}{{clientPhrasesHtml}}</head>
<body class="hold-transition{{#skinClassAttr}} {{skinClassAttr}}{{/skinClassAttr}} layout-top-nav">
<div class="wrapper">
<header class="main-header hv-header"><nav class="navbar navbar-static-top hv-menu"><div class="container-fluid">
<div class="navbar-header">{{#headerLogoSrc}}<img class="hv-logo" src="<%= hv_PageToDest %>{{headerLogoSrc}}" alt="">{{/headerLogoSrc}}<a class="navbar-brand hv-title" href="<%= hv_PageToDest %>default.asp">{{titleHtml}}</a>
<button type="button" class="navbar-toggle collapsed" data-hv-toggle="hv-navbar" aria-controls="hv-navbar" aria-expanded="false"><span class="sr-only">Menu</span><span class="icon-bar"></span><span class="icon-bar"></span><span class="icon-bar"></span></button></div>
<div class="collapse navbar-collapse" id="hv-navbar"><ul class="nav navbar-nav">
<%= hv_Menu() %>
{{#security}}<% If Session("hv_Status") = "login" Then %><li class="hv-logout"><form method="post" action="<%= hv_PageToDest %>logout.asp" class="hv-logout-form navbar-form" style="display:inline;margin:0"><%= hv_TokenField() %><button type="submit" class="hv-link btn btn-link navbar-btn hv-logout-button">{{t.Logout}}</button></form></li><% Else %><li class="hv-login"><a href="<%= hv_PageToDest %>login.asp">{{t.Login}}</a></li><% End If %>
{{#account.changePassword}}<% If Session("hv_Status") = "login" Then %><li class="hv-change-password"><a href="<%= hv_PageToDest %>changepwd.asp">Change password</a></li><% End If %>
{{/account.changePassword}}{{#userPriv}}<% If Session("hv_Status") = "login" And hv_Str(Session("hv_UserLevel")) = "-1" Then %><li class="hv-user-priv"><a href="<%= hv_PageToDest %>userpriv.asp">User Level Permissions</a></li><% End If %>
{{/userPriv}}{{/security}}</ul></div>
</div></nav></header>
{{#languageSelector}}<form method="get" class="hv-language form-inline"><label>{{labelHtml}} <select name="lang" data-hv-submit="1" class="form-control input-sm">{{#options}}<option value="{{valueAttr}}"<%= hv_Selected(hv_Lang, {{selectedVbs}}) %>>{{nameHtml}}</option>{{/options}}</select></label></form>
{{/languageSelector}}<div class="content-wrapper"><div class="container-fluid">
<main class="content hv-main">
