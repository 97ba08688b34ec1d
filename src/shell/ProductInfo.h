#pragma once

// Names and versions of the product, as the windows, the About box and the template update
// use them.
namespace brimvale::shell::product
{

inline constexpr const char* ApplicationTitle = "Brimvale 2018";
inline constexpr const char* Name = "Brimvale";
inline constexpr const char* Version = "2018.0.5";
inline constexpr const char* DefaultTemplateName = "brmv20180.zip";
inline constexpr const char* TemplateBaseUrl = "https://templates.brimvale.example/";
inline constexpr const char* HomePageUrl = "https://www.brimvale.example/";
inline constexpr const char* Copyright = "Copyright \u00A9 2018 Brimvale. All rights reserved.";

} // namespace brimvale::shell::product
