// Kestrivale 3-D viewer: draws the scene text that the page carries in
// viewer3dmodel on the canvas "viewer3d". Plain JavaScript, nothing fetched.
(function () {
  "use strict";

  // Quoted texts of a line: \" and \\ escape; a quote left open runs to the end.
  function quoted(rest) {
    var out = [], i = 0, n = rest.length;
    while (i < n) {
      var q = rest.indexOf('"', i);
      if (q < 0) break;
      var s = "", j = q + 1, closed = false;
      while (j < n) {
        var c = rest.charAt(j);
        if (c === "\\" && j + 1 < n) { s += rest.charAt(j + 1); j += 2; continue; }
        if (c === '"') { closed = true; break; }
        s += c; j++;
      }
      if (!closed) {
        // Unpaired quotes: the text from the first quote to the last.
        var last = rest.lastIndexOf('"');
        s = last > q ? rest.substring(q + 1, last) : rest.substring(q + 1);
        out.push(s);
        break;
      }
      out.push(s);
      i = j + 1;
    }
    return out;
  }

  function numbers(line, count) {
    var parts = line.split(/\s+/), v = [];
    for (var k = 1; k <= count; k++) {
      var x = parseFloat(parts[k]);
      if (!isFinite(x)) return null;
      v.push(x);
    }
    return v;
  }

  function parse(text) {
    var m = { ids: false, annot: false, colors: {}, points: [], facets: [], axes: [], labels: [],
              targets: [], legend: [], min: 0, nextTarget: null };
    var lines = text.split(/\r?\n/);
    for (var li = 0; li < lines.length; li++) {
      var line = lines[li].replace(/^\s+/, "");
      if (!line) continue;
      var word = line.split(/\s/, 1)[0], v;
      switch (word) {
        case "INCLUDEIDS": m.ids = true; break;
        case "INCLUDEANNOT": m.annot = true; break;
        case "COLOR":
          if ((v = numbers(line, 4))) m.colors[v[0]] = "rgb(" + v[1] + "," + v[2] + "," + v[3] + ")";
          break;
        case "P":
          if (!(v = numbers(line, 4))) throw new Error("unreadable point line " + (li + 1));
          var q = quoted(line.substring(line.indexOf(" ")));
          m.points.push({ g: v[0], x: v[1], y: v[2], z: v[3], name: q[0], descr: q[1],
                          target: m.nextTarget });
          m.nextTarget = null;
          break;
        case "PTAR":
          if ((v = numbers(line, 2))) m.nextTarget = v[1];
          break;
        case "F":
          if ((v = numbers(line, 4)) && v[1] >= 0 && v[2] >= 0 && v[3] >= 0) m.facets.push(v);
          break;
        case "A":
          if ((v = numbers(line, 2))) m.axes[v[0]] = { max: v[1], label: quoted(line.substring(2))[0] || "" };
          break;
        case "MIN":
          if ((v = numbers(line, 1))) m.min = v[0];
          break;
        case "L":
          if ((v = numbers(line, 7)))
            m.labels.push({ g: v[0], c: [v[1], v[2], v[3]], a: [v[4], v[5], v[6]],
                            text: quoted(line.substring(2))[0] || "" });
          break;
        case "SL":
          if ((v = numbers(line, 1))) m.legend.push({ row: v[0], text: quoted(line.substring(3))[0] || "" });
          break;
        default: break;  // NBR... counts and unknown lines
      }
    }
    // Facets naming points that do not exist are dropped.
    m.facets = m.facets.filter(function (f) {
      return f[1] < m.points.length && f[2] < m.points.length && f[3] < m.points.length;
    });
    return m;
  }

  function start(canvas) {
    var nameBox = document.getElementById("viewer3dname");
    var ctx = canvas.getContext("2d");
    var model;
    try {
      if (typeof window.viewer3dmodel !== "string") throw new Error("the page carries no model");
      model = parse(window.viewer3dmodel);
    } catch (e) {
      canvas.setAttribute("data-state", "error");
      if (nameBox) nameBox.textContent = "The 3-D model cannot be read: " + e.message;
      return;
    }
    var hulls = canvas.getAttribute("data-hulls") === "YES";
    var teta1 = parseFloat(canvas.getAttribute("data-teta1")) || 0;
    var teta2 = parseFloat(canvas.getAttribute("data-teta2")) || 0;
    var zoom = 1;
    var W = canvas.width, H = canvas.height;

    // Centre and extent of the scene.
    var cx = 0, cy = 0, cz = 0, n = model.points.length, r = 1;
    model.points.forEach(function (p) { cx += p.x; cy += p.y; cz += p.z; });
    if (n) { cx /= n; cy /= n; cz /= n; }
    model.points.forEach(function (p) {
      r = Math.max(r, Math.abs(p.x - cx), Math.abs(p.y - cy), Math.abs(p.z - cz));
    });
    // Room for the cluster labels, which stand out from their centres.
    model.labels.forEach(function (l) {
      r = Math.max(r, 0.8 * Math.abs(l.a[0] - cx), 0.8 * Math.abs(l.a[1] - cy), 0.8 * Math.abs(l.a[2] - cz));
    });
    var proj = [];

    function project(x, y, z) {
      x -= cx; y -= cy; z -= cz;
      var c1 = Math.cos(teta1), s1 = Math.sin(teta1), c2 = Math.cos(teta2), s2 = Math.sin(teta2);
      var x1 = c1 * x + s1 * z, z1 = -s1 * x + c1 * z;
      var y2 = c2 * y - s2 * z1, z2 = s2 * y + c2 * z1;
      var scale = zoom * Math.min(W, H - 100) * 0.38 / r;
      var persp = 4 * r / (4 * r + z2);
      return { x: W / 2 + x1 * scale * persp, y: (H - 100) / 2 + 50 - y2 * scale * persp, z: z2 };
    }
    function colour(g) { return model.colors[g] || "rgb(128,128,128)"; }

    function draw() {
      ctx.fillStyle = "#000000";
      ctx.fillRect(0, 0, W, H);
      proj = model.points.map(function (p) { return project(p.x, p.y, p.z); });
      // Axes from the scene's corner.
      var lo = -r, axisEnds = [[r, 0, 0], [0, r, 0], [0, 0, r]];
      var o = project(cx + lo, cy + lo, cz + lo);
      ctx.font = "11px sans-serif";
      ctx.lineWidth = 1;
      for (var k = 0; k < 3; k++) {
        var e = axisEnds[k], end = project(cx + lo + 2 * e[0], cy + lo + 2 * e[1], cz + lo + 2 * e[2]);
        ctx.strokeStyle = "#888888";
        ctx.beginPath(); ctx.moveTo(o.x, o.y); ctx.lineTo(end.x, end.y); ctx.stroke();
        var a = model.axes[2 - k];
        ctx.fillStyle = "#cccccc";
        // The label stays on the canvas even where its axis leaves it.
        if (a) {
          var lw = ctx.measureText(a.label).width;
          ctx.fillText(a.label, Math.max(2, Math.min(end.x + 3, W - lw - 2)), Math.max(12, Math.min(end.y, H - 4)));
        }
      }
      // Translucent hull facets, farthest first.
      if (hulls && model.facets.length) {
        var order = model.facets.map(function (f, i) {
          return { i: i, z: proj[f[1]].z + proj[f[2]].z + proj[f[3]].z };
        }).sort(function (a, b) { return b.z - a.z; });
        ctx.globalAlpha = 0.25;
        order.forEach(function (o2) {
          var f = model.facets[o2.i];
          ctx.fillStyle = colour(f[0]);
          ctx.beginPath();
          ctx.moveTo(proj[f[1]].x, proj[f[1]].y);
          ctx.lineTo(proj[f[2]].x, proj[f[2]].y);
          ctx.lineTo(proj[f[3]].x, proj[f[3]].y);
          ctx.closePath(); ctx.fill();
        });
        ctx.globalAlpha = 1;
      }
      // Points, farthest first; rings for the assigned targets.
      var idx = proj.map(function (_, i) { return i; }).sort(function (a, b) { return proj[b].z - proj[a].z; });
      idx.forEach(function (i) {
        var p = model.points[i], q = proj[i];
        ctx.fillStyle = p.g < 0 ? "#666666" : colour(p.g);
        ctx.fillRect(q.x - 1.5, q.y - 1.5, 3, 3);
        if (p.target !== null && p.target !== undefined) {
          ctx.strokeStyle = colour(p.target);
          ctx.beginPath(); ctx.arc(q.x, q.y, 6, 0, 2 * Math.PI); ctx.stroke();
        }
      });
      // Cluster labels.
      model.labels.forEach(function (l) {
        var c = project(l.c[0], l.c[1], l.c[2]), a = project(l.a[0], l.a[1], l.a[2]);
        ctx.strokeStyle = colour(l.g);
        ctx.beginPath(); ctx.moveTo(c.x, c.y); ctx.lineTo(a.x, a.y); ctx.stroke();
        // A light outline keeps dark cluster colours readable on the black background.
        ctx.lineWidth = 3;
        ctx.lineJoin = "round";
        ctx.strokeStyle = "rgba(255,255,255,0.8)";
        ctx.strokeText(l.text, a.x + 2, a.y);
        ctx.lineWidth = 1;
        ctx.fillStyle = colour(l.g);
        ctx.fillText(l.text, a.x + 2, a.y);
      });
      // Legend.
      model.legend.forEach(function (s) {
        ctx.fillStyle = colour(s.row);
        ctx.fillRect(8, 8 + 16 * s.row, 10, 10);
        ctx.fillStyle = "#ffffff";
        ctx.fillText(s.text, 24, 17 + 16 * s.row);
      });
    }

    var timer = null, dragging = null;
    function stop() { if (timer !== null) { clearInterval(timer); timer = null; } }
    canvas.addEventListener("mousedown", function (e) {
      stop();
      dragging = { x: e.clientX, y: e.clientY };
    });
    window.addEventListener("mouseup", function () { dragging = null; });
    canvas.addEventListener("mousemove", function (e) {
      if (dragging) {
        teta1 += (e.clientX - dragging.x) * 0.01;
        teta2 += (e.clientY - dragging.y) * 0.01;
        dragging = { x: e.clientX, y: e.clientY };
        draw();
        return;
      }
      if (!model.ids || !nameBox) return;
      var b = canvas.getBoundingClientRect();
      var mx = (e.clientX - b.left) * W / b.width, my = (e.clientY - b.top) * H / b.height;
      var best = -1, bestd = 36;
      for (var i = 0; i < proj.length; i++) {
        var dx = proj[i].x - mx, dy = proj[i].y - my, d = dx * dx + dy * dy;
        if (d < bestd) { bestd = d; best = i; }
      }
      var p = best >= 0 ? model.points[best] : null;
      nameBox.textContent = p && p.name ? p.name + (p.descr ? " - " + p.descr : "") : "\u00a0";
    });
    canvas.addEventListener("wheel", function (e) {
      e.preventDefault();
      zoom *= e.deltaY < 0 ? 1.1 : 1 / 1.1;
      draw();
    }, { passive: false });

    draw();
    canvas.setAttribute("data-points", String(model.points.length));
    canvas.setAttribute("data-facets", String(model.facets.length));
    canvas.setAttribute("data-state", "ready");
    var period = parseInt(canvas.getAttribute("data-autostart"), 10);
    if (period > 0) timer = setInterval(function () { teta1 += 0.03; draw(); }, period);
  }

  window.addEventListener("load", function () {
    var canvas = document.getElementById("viewer3d");
    if (canvas && canvas.getContext) start(canvas);
  });
})();
