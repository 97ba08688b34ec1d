// Runs one page under the script control with stand-ins for the server's objects.
//   cscript run.js <request file> <result file>
// The request file is a JScript object literal written by the test harness (PageRunner.cpp);
// the result file lists what the page answered, one "key<TAB>value" line each, values escaped
// with \\, \t, \n and \r.
var kEnd = 32101;
var fso = new ActiveXObject("Scripting.FileSystemObject");
var args = WScript.Arguments;
function readText(p, format) {
    var f = fso.OpenTextFile(p, 1, false, format);
    var t = f.AtEndOfStream ? "" : f.ReadAll();
    f.Close();
    return t;
}
function readUtf16(p) { return readText(p, -1); }
// Runs fn, again should it fail: Wine's file calls have been seen to fail now and then under
// load (E_FAIL, with no reason) on files that are whole. `what` names the step in the error.
function retried(what, fn) {
    var failure = null;
    for (var attempt = 0; attempt < 20; attempt++) {
        try {
            return fn();
        } catch (e) {
            failure = e;
        }
    }
    failure.step = what;
    throw failure;
}

// (runs started side by side read and make their files through the same retries)
var req = retried("read the request", function () { return eval("(" + readUtf16(args(0)) + ")"); });
var result = retried("make the result", function () { return fso.CreateTextFile(args(1), true, true); });
function esc(s) {
    return String(s).replace(/\\/g, "\\\\").replace(/\t/g, "\\t").replace(/\n/g, "\\n").replace(/\r/g, "\\r");
}
function put(key, value) { result.WriteLine(key + "\t" + esc(value)); }

var sc = new ActiveXObject("MSScriptControl.ScriptControl");
sc.Language = "VBScript";
sc.AllowUI = false;
sc.Timeout = -1;

// --- bytes: a string of one character per byte, after a marker that plain text never holds
var kBytes = "\uF8FF";
// --- a date cell: its text after a marker of its own
var kDate = "\uF8FE";
function isBytes(s) { return typeof s == "string" && s.charAt(0) == kBytes; }
function bytesOf(s) { return isBytes(s) ? s.substring(1) : null; }
function utf8Encode(s) {
    var out = [];
    for (var i = 0; i < s.length; i++) {
        var c = s.charCodeAt(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.length) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s.charCodeAt(++i) - 0xDC00);
        }
        if (c < 0x80) out.push(c);
        else if (c < 0x800) out.push(0xC0 | (c >> 6), 0x80 | (c & 63));
        else if (c < 0x10000) out.push(0xE0 | (c >> 12), 0x80 | ((c >> 6) & 63), 0x80 | (c & 63));
        else out.push(0xF0 | (c >> 18), 0x80 | ((c >> 12) & 63), 0x80 | ((c >> 6) & 63), 0x80 | (c & 63));
    }
    var t = "";
    for (var j = 0; j < out.length; j++) t += String.fromCharCode(out[j]);
    return t;
}
function utf8Decode(b) {
    var out = "", i = 0;
    while (i < b.length) {
        var c = b.charCodeAt(i++);
        if (c < 0x80) { out += String.fromCharCode(c); continue; }
        var n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        var v = n == 3 ? c & 7 : n == 2 ? c & 15 : c & 31;
        if (n == 0) { out += "\uFFFD"; continue; }
        for (var k = 0; k < n && i < b.length; k++) v = (v << 6) | (b.charCodeAt(i++) & 63);
        if (v >= 0x10000) { v -= 0x10000; out += String.fromCharCode(0xD800 + (v >> 10), 0xDC00 + (v & 1023)); }
        else out += String.fromCharCode(v);
    }
    return out;
}
function hex(b) {
    var h = "";
    for (var i = 0; i < b.length; i++) h += (b.charCodeAt(i) + 256).toString(16).substring(1);
    return h;
}
function unhex(h) {
    var b = "";
    for (var i = 0; i + 1 < h.length; i += 2) b += String.fromCharCode(parseInt(h.substr(i, 2), 16));
    return b;
}

// --- the bridge to the database and the file system (the harness's loopback server)
var stage = "start";
var bridgeCalls = 0;
// A call to the harness: the request left as "q<n>.txt" in the exchange folder (written under
// another name first, so that the harness never reads half of it), the answer read from
// "a<n>.txt".
function bridge(lines) {
    stage = "bridge " + lines[0];
    var n = ++bridgeCalls;
    var body = [];
    for (var i = 0; i < lines.length; i++) body.push(esc(lines[i]));
    var base = req.exchange + "\\";
    var temporary = base + "w" + n + ".tmp", question = base + "q" + n + ".txt";
    var answer = base + "a" + n + ".txt";
    var value;
    try {
        retried("write", function () {
            var f = fso.CreateTextFile(temporary, true, true);
            f.Write(body.join("\n"));
            f.Close();
        });
        // A rename that failed all the same may have moved the file, which the harness may
        // have taken already: only a file still under its first name is moved again.
        retried("rename", function () {
            if (fso.FileExists(temporary)) fso.MoveFile(temporary, question);
        });
        // Wine's script host has no Sleep: the answer, which comes within milliseconds, is
        // waited for by looking again.
        var since = new Date().getTime();
        while (!retried("look", function () { return fso.FileExists(answer); })) {
            if (new Date().getTime() - since > 60000) throw new Error("the harness did not answer");
        }
        // The answer is whole once it has its name (the harness renames it into place).
        value = retried("read", function () { return eval("(" + readUtf16(answer) + ")"); });
        try { fso.DeleteFile(answer); } catch (e3) { }
    } catch (e4) {
        // A script engine hands the page no reason for a failure in its host: say it here.
        put("error", "bridge\t0\t0\t0\t" + (e4.message || e4.description || "failure") + " (" +
            ((e4.number >>> 0).toString(16)) + ", call " + n + ": " + lines[0] + ", at " +
            (e4.step || "?") + ")\t");
        throw e4;
    }
    stage = "after bridge";
    return value;
}

// --- the request's collections: [[name, value], ...]
function lookup(list, key) {
    var k = String(key).toLowerCase(), out = [];
    for (var i = 0; i < list.length; i++) if (list[i][0].toLowerCase() == k) out.push(list[i][1]);
    return out;
}
function collection(kind) {
    return kind == "q" ? req.query : kind == "f" ? req.form : kind == "c" ? req.cookies : req.server;
}

// --- session and application state: name (lower case) -> [name, value]
function State(entries) {
    this.items = {};
    this.order = [];
    for (var i = 0; i < entries.length; i++) this.set(entries[i][0], decodeValue(entries[i][1], entries[i][2]));
}
State.prototype.get = function (k) { var e = this.items["$" + String(k).toLowerCase()]; return e ? e[1] : undefined; };
State.prototype.set = function (k, v) {
    var key = "$" + String(k).toLowerCase();
    if (!this.items[key]) this.order.push(key);
    this.items[key] = [String(k), v];
};
State.prototype.remove = function (k) { delete this.items["$" + String(k).toLowerCase()]; };
State.prototype.clear = function () { this.items = {}; this.order = []; };
State.prototype.keys = function () {
    var out = [];
    for (var i = 0; i < this.order.length; i++) if (this.items[this.order[i]]) out.push(this.items[this.order[i]][0]);
    return out;
};
function decodeValue(type, text) {
    switch (type) {
    case "s": return text;
    case "n": return Number(text);
    case "b": return text == "1";
    case "d": return null; // dates are rebuilt by the prelude from their text
    case "null": return null;
    default: return undefined;
    }
}
var session = new State(req.session);
var application = new State(req.application);
var dates = {}; // session dates, rebuilt on first read: name -> "yyyy-mm-dd hh:nn:ss"
for (var di = 0; di < req.session.length; di++)
    if (req.session[di][1] == "d") dates["$" + req.session[di][0].toLowerCase()] = req.session[di][2];

// What the page flushed goes to "<result file>.body", so the engine holds only what follows.
var flushedTo = null;
// A result's row r; a large one comes in windows from the harness.
function rowOf(id, r) {
    var res = results[id], from = res.from || 0;
    if (r < from || r >= from + res.rows.length) {
        res.rows = bridge(["rows", String(res.held), String(r)]).rows;
        res.from = from = r;
    }
    return res.rows[r - from];
}
var body = [], ended = false, status = "200 OK", headers = [], cookies = [], mails = [], files = [];
var streams = [], results = [];
var pendingParams = [];
var pendingScale = "";
var pendingTimeout = "";
var marked = false;

// The page's file system: the engine's own, but a text file the page opens is opened again
// should the open fail while another holds it. Wine's text streams take their file for
// themselves, so two page runs at the same time reading one file of a site (its menu) would
// refuse each other, where a server's readers share it; a file that is not there fails at once.
function callOf(target, name, a) {
    switch (a.length) {
    case 0: return target[name]();
    case 1: return target[name](a[0]);
    case 2: return target[name](a[0], a[1]);
    case 3: return target[name](a[0], a[1], a[2]);
    default: return target[name](a[0], a[1], a[2], a[3]);
    }
}
var pageFso = (function () {
    var out = {};
    var names = ["BuildPath", "CopyFile", "CopyFolder", "CreateFolder", "DeleteFile", "DeleteFolder",
                 "DriveExists", "FileExists", "FolderExists", "GetAbsolutePathName", "GetBaseName",
                 "GetDrive", "GetDriveName", "GetExtensionName", "GetFile", "GetFileName",
                 "GetFolder", "GetParentFolderName", "GetSpecialFolder", "GetTempName", "MoveFile",
                 "MoveFolder"];
    for (var i = 0; i < names.length; i++)
        out[names[i]] = (function (name) { return function () { return callOf(fso, name, arguments); }; })(names[i]);
    var opened = function (name) {
        return function () {
            var a = arguments, since = new Date().getTime();
            for (;;) {
                try {
                    return callOf(fso, name, a);
                } catch (e) {
                    // (reading: while the file is there; writing: while its folder is)
                    var reading = name == "OpenTextFile" && (a.length < 2 || a[1] == 1);
                    var there = reading ? fso.FileExists(a[0]) : fso.FolderExists(fso.GetParentFolderName(fso.GetAbsolutePathName(a[0])));
                    if (!there || new Date().getTime() - since > 5000) throw e;
                }
            }
        };
    };
    out.OpenTextFile = opened("OpenTextFile");
    out.CreateTextFile = opened("CreateTextFile");
    return out;
})();

var host = {
    FileSystem: function () { return pageFso; },
    // Response
    Write: function (s) { if (!ended) body.push(String(s)); },
    // Text written as it is (true); false for any other value, which the page's engine converts.
    WriteText: function (s) {
        if (s === null || s === undefined) return true;
        if (typeof s != "string") return false;
        if (!ended) body.push(s);
        return true;
    },
    Clear: function () { body = []; },
    Flush: function () {
        if (ended) return;
        if (!flushedTo) flushedTo = fso.CreateTextFile(args(1) + ".body", true, true);
        flushedTo.Write(body.join(""));
        body = [];
    },
    End: function () { ended = true; },
    Ended: function () { return ended; },
    Redirect: function (url) { if (!ended) { status = "302 Object moved"; headers.push(["Location", String(url)]); body = []; } },
    SetStatus: function (s) { status = String(s); },
    AddHeader: function (n, v) { headers.push([String(n), String(v)]); },
    SetCookie: function (name, key, value) { cookies.push([String(name), String(key), String(value)]); },
    // Request
    Count: function (kind, key) { return lookup(collection(kind), key).length; },
    Value: function (kind, key) { var v = lookup(collection(kind), key); return v.length ? v.join(", ") : undefined; },
    Item: function (kind, key, i) { var v = lookup(collection(kind), key); return i >= 1 && i <= v.length ? v[i - 1] : undefined; },
    KeyCount: function (kind) { return collection(kind).length; },
    Key: function (kind, i) { return collection(kind)[i - 1][0]; },
    RequestItem: function (key) {
        var kinds = ["q", "f", "c", "s"];
        for (var i = 0; i < kinds.length; i++) { var v = lookup(collection(kinds[i]), key); if (v.length) return v.join(", "); }
        return undefined;
    },
    TotalBytes: function () { return req.bodyHex.length / 2; },
    BinaryRead: function (n) { return kBytes + unhex(req.bodyHex).substring(0, n); },
    // Session and Application
    SessionGet: function (k) { return session.get(k); },
    SessionDate: function (k) { var d = dates["$" + String(k).toLowerCase()]; return d === undefined ? "" : d; },
    SessionSet: function (k, v) { delete dates["$" + String(k).toLowerCase()]; session.set(k, v); },
    SessionRemove: function (k) { session.remove(k); },
    SessionClear: function () { session.clear(); dates = {}; },
    SessionAbandon: function () { req.abandoned = true; },
    SessionId: function () { return req.sessionId; },
    AppGet: function (k) { return application.get(k); },
    AppSet: function (k, v) { application.set(k, v); },
    AppRemove: function (k) { application.remove(k); },
    // Server
    PhysicalPath: function (virtualPath) { return req.webRootWin + String(virtualPath).replace(/\//g, "\\"); },
    PagePath: function () { return req.pagePath; },
    UrlEncode: function (s) {
        var b = utf8Encode(String(s)), out = "";
        for (var i = 0; i < b.length; i++) {
            var c = b.charAt(i), n = b.charCodeAt(i);
            if (/[A-Za-z0-9]/.test(c)) out += c;
            else if (c == " ") out += "+";
            else out += "%" + (n + 256).toString(16).substring(1).toUpperCase();
        }
        return out;
    },
    Escape: function (s) { return escape(String(s)); },
    Unescape: function (s) { return unescape(String(s)); },
    AscW: function (s) { s = String(s); if (s.length == 0) throw new Error("AscW of an empty string"); var c = s.charCodeAt(0); return c > 32767 ? c - 65536 : c; },
    ChrW: function (n) { n = Number(n); if (n < 0) n += 65536; return String.fromCharCode(n); },
    Eval: function (e) { return sc.Eval(String(e)); },
    Missing: function (name) { throw new Error("the test engine has no " + name); },
    // bytes
    IsBytes: function (s) { return isBytes(s); },
    LenB: function (s) { return isBytes(s) ? s.length - 1 : String(s).length * 2; },
    MidB: function (s, start, n) { if (!isBytes(s)) throw new Error("MidB of text is not supported by the test engine"); return kBytes + s.substr(start, n); },
    AscB: function (s) { if (!isBytes(s)) throw new Error("AscB of text is not supported by the test engine"); return s.charCodeAt(1); },
    Bytes: function (s) { return kBytes + String(s); },
    ChrB: function (n) { return kBytes + String.fromCharCode(Number(n) & 255); },
    Utf8Bytes: function (s) { return kBytes + utf8Encode(String(s)); },
    BytesText: function (b, charset) {
        b = bytesOf(b);
        if (b === null) return "";
        return /utf-?8/i.test(charset) ? utf8Decode(b) : b;
    },
    TextBytes: function (s, charset) { return kBytes + (/utf-?8/i.test(charset) ? utf8Encode(String(s)) : String(s)); },
    JoinBytes: function (a, b) { return kBytes + (bytesOf(a) || "") + (bytesOf(b) || ""); },
    Md5: function (b) { return kBytes + unhex(bridge(["md5", hex(bytesOf(b) || "")]).hex); },
    Guid: function () { return bridge(["guid"]).text; },
    SaveBytes: function (path, b) { var r = bridge(["save", String(path), hex(bytesOf(b) || "")]); if (r.error) throw new Error(r.error); files.push(String(path)); },
    LoadBytes: function (path) { var r = bridge(["load", String(path)]); if (r.error) throw new Error(r.error); return kBytes + unhex(r.hex); },
    // mail
    NewMail: function () {
        var m = { From: "", To: "", Cc: "", Bcc: "", Subject: "", TextBody: "", HTMLBody: "", ReplyTo: "" };
        // A member read by the page (msg.Configuration.Fields) is called as a method by the
        // engine, so the configuration is handed out by a function.
        var conf = sc.Eval("hvt_NewMailConfiguration()");
        m.Configuration = function () { return conf; };
        m.Send = function () { mails.push([m.From, m.To, m.Cc, m.Bcc, m.Subject, m.TextBody, m.HTMLBody]); };
        return m;
    },
    BytesHex: function (b) { return hex(bytesOf(b) || ""); },
    // database
    ParamScale: function (scale) { pendingScale = scale === null || scale === undefined || String(scale) === "" ? "" : String(scale); },
    Param: function (type, isNull, text) { pendingParams.push([String(type) + (pendingScale === "" ? "" : ":" + pendingScale), isNull ? "1" : "0", String(text)]); pendingScale = ""; },
    ClearParams: function () { pendingParams = []; },
    // The seconds the next statement may run (ADO's CommandTimeout; 0 for no limit).
    Timeout: function (seconds) { pendingTimeout = seconds === null || seconds === undefined ? "" : String(seconds); },
    Query: function (connection, sql) {
        var lines = ["query", String(connection), String(sql), String(pendingParams.length)];
        for (var i = 0; i < pendingParams.length; i++) lines = lines.concat(pendingParams[i]);
        lines.push(pendingTimeout);
        pendingParams = [];
        pendingTimeout = "";
        results.push(bridge(lines));
        return results.length - 1;
    },
    Transaction: function (connection, what) { var r = bridge([String(what), String(connection)]); if (r.error) throw new Error(r.error); },
    ResultError: function (id) { return results[id].error || ""; },
    TimedOut: function (id) { return !!results[id].timedOut; },
    Affected: function (id) { return results[id].affected; },
    // what the driver reported beside a statement's success: [SQLSTATE, native error, text] each
    WarningCount: function (id) { return results[id].warnings ? results[id].warnings.length : 0; },
    Warning: function (id, k, part) { return results[id].warnings[k][part]; },
    ColumnCount: function (id) { return results[id].cols ? results[id].cols.length : -1; },
    ColumnName: function (id, c) { return results[id].cols[c][0]; },
    ColumnType: function (id, c) { return results[id].cols[c][1]; },
    ColumnSize: function (id, c) { return results[id].cols[c][2]; },
    RowCount: function (id) { return results[id].total !== undefined ? results[id].total : results[id].rows.length; },
    Cell: function (id, r, c) { var v = rowOf(id, r)[c]; return v !== null && typeof v == "object" ? (v.d !== undefined ? v.d : kBytes + unhex(v.b)) : v; },
    // A cell in one call: a date as its text after kDate, bytes after kBytes.
    CellValue: function (id, r, c) { var v = rowOf(id, r)[c]; return v !== null && typeof v == "object" ? (v.d !== undefined ? kDate + v.d : kBytes + unhex(v.b)) : v; },
    DateMark: function () { return kDate; },
    // A cell that needs no conversion as it is, with MarkedCell false; Null, a date or bytes
    // leave MarkedCell true (and are read again through CellValue).
    PlainCell: function (id, r, c) {
        var v = rowOf(id, r)[c];
        marked = v === null || typeof v == "object";
        return marked ? "" : v;
    },
    MarkedCell: function () { return marked; },
    CellKind: function (id, r, c) { var v = rowOf(id, r)[c]; return v === null ? "null" : typeof v == "object" ? (v.d !== undefined ? "d" : "b") : typeof v; }
};
sc.AddObject("hvtHost", host, false);

function run(code, what) {
    try {
        sc.AddCode(code);
        return true;
    } catch (e) {
        var err = sc.Error;
        if (ended && ((err.Number & 0xFFFF) == kEnd || err.Number == 0 || err.Number == -2147467259))
            return true;
        put("error", what + "\t" + err.Line + "\t" + err.Column + "\t" + (err.Number & 0xFFFF) + "\t" + (err.Description || e.message || "error") + "\t" + String(err.Text || ""));
        return false;
    }
}

try {
// The stand-ins are ASCII.
stage = "prelude";
var preludeCode = retried("read the stand-ins", function () { return readText(req.prelude, 0); });
var pageCode = retried("read the page", function () { return readUtf16(req.page); });
if (run(preludeCode, "prelude") && run(pageCode, "page")) {
    // Runs once the page is done, as the server's session end of the request.
}
try { sc.ExecuteStatement("hvt_Finish"); } catch (e2) { put("error", "finish\t0\t0\t0\t" + (sc.Error.Description || e2.message) + "\t"); }

put("status", status);
var r = sc.Eval("Response.ContentType");
// The charset joins the type as the server sends it; the code page is what the text is sent in.
var charset = sc.Eval("CStr(Response.Charset)");
put("contentType", charset ? r + "; charset=" + charset : r);
put("codePage", sc.Eval("CStr(Response.CodePage)"));
for (var h = 0; h < headers.length; h++) put("header", headers[h][0] + ": " + headers[h][1]);
for (var c = 0; c < cookies.length; c++) put("cookie", cookies[c].join("\t"));
for (var m = 0; m < mails.length; m++) put("mail", mails[m].join("\t"));
for (var f = 0; f < files.length; f++) put("file", files[f]);
if (req.abandoned) put("abandoned", "1");
var keys = session.keys();
for (var s = 0; s < keys.length; s++) {
    var v = session.get(keys[s]);
    var d = dates["$" + keys[s].toLowerCase()];
    if (d !== undefined) { put("session", keys[s] + "\td\t" + d); continue; }
    var t = typeof v;
    if (t == "string") put("session", keys[s] + "\ts\t" + v);
    else if (t == "number") put("session", keys[s] + "\tn\t" + v);
    else if (t == "boolean") put("session", keys[s] + "\tb\t" + (v ? "1" : "0"));
    else if (t == "date") put("session", keys[s] + "\td\t" + sc.Run("hvt_DateText", v));
    else if (v === null) put("session", keys[s] + "\tnull\t");
    else if (t == "undefined") put("session", keys[s] + "\tempty\t");
    else put("error", "finish\t0\t0\t0\tSession(\"" + keys[s] + "\") holds a value that a session cannot keep\t");
}
var akeys = application.keys();
for (var a = 0; a < akeys.length; a++) {
    var av = application.get(akeys[a]), at = typeof av;
    if (at == "string") put("application", akeys[a] + "\ts\t" + av);
    else if (at == "number") put("application", akeys[a] + "\tn\t" + av);
    else if (at == "boolean") put("application", akeys[a] + "\tb\t" + (av ? "1" : "0"));
    else if (at == "date") put("application", akeys[a] + "\td\t" + sc.Run("hvt_DateText", av));
    else if (av === null) put("application", akeys[a] + "\tnull\t");
}
} catch (hostError) {
    put("error", "host\t0\t0\t0\t" + (hostError.message || hostError.description || "") + " (" + ((hostError.number >>> 0).toString(16)) + ", at " + stage + ")" + "\t");
}
if (flushedTo) { flushedTo.Close(); put("flushed", "1"); }
put("body", body.join(""));
// The last line: the result is whole.
put("end", "1");
result.Close();
