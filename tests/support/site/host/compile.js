// Compiles VBScript programs with the script control, without running them: each program's
// first statement raises the error below, which the engine reaches only once the whole
// program compiled.
//   cscript compile.js <list file> <result file>
// The list holds one program file per line (UTF-16); the result one line per program:
// "ok" or "error<TAB>line<TAB>column<TAB>text of the line<TAB>description".
var kCompiled = 32100;
var fso = new ActiveXObject("Scripting.FileSystemObject");
var args = WScript.Arguments;
var list = fso.OpenTextFile(args(0), 1, false, -1);
var out = fso.CreateTextFile(args(1), true, true);
while (!list.AtEndOfStream) {
    var file = list.ReadLine();
    if (file === "")
        continue;
    var src = fso.OpenTextFile(file, 1, false, -1).ReadAll();
    var sc = new ActiveXObject("MSScriptControl.ScriptControl");
    sc.Language = "VBScript";
    sc.AllowUI = false;
    try {
        sc.AddCode(src);
        out.WriteLine("error\t0\t0\t\tthe program ran past its first statement");
    } catch (e) {
        var err = sc.Error;
        if ((err.Number & 0xFFFF) === kCompiled && err.Source === "hvt_compiled")
            out.WriteLine("ok");
        else
            out.WriteLine("error\t" + err.Line + "\t" + err.Column + "\t" +
                          String(err.Text).replace(/[\t\r\n]/g, " ") + "\t" +
                          String(err.Description).replace(/[\t\r\n]/g, " "));
    }
}
out.Close();
