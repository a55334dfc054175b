// mora-dataset's report: tables sorted by a click on a column's head, and
// the 3D view of a model (three.js, when the report has it).
"use strict";

(function () {
  // The value a cell sorts by: its data-value as a number, else its text.
  function sortKey(row, column) {
    const cell = row.cells[column];
    if (!cell) return null;
    const value = cell.getAttribute("data-value");
    if (value !== null) return value === "" ? null : parseFloat(value);
    return cell.textContent.trim().toLowerCase();
  }

  function sortTable(table, column, head) {
    const ascending = head.getAttribute("aria-sort") !== "ascending";
    const body = table.tBodies[0];
    const rows = Array.from(body.rows);
    rows.sort(function (a, b) {
      const x = sortKey(a, column), y = sortKey(b, column);
      // Empty cells go last, whichever the direction.
      if (x === null || (typeof x === "number" && isNaN(x))) return y === null ? 0 : 1;
      if (y === null || (typeof y === "number" && isNaN(y))) return -1;
      const order = x < y ? -1 : x > y ? 1 : 0;
      return ascending ? order : -order;
    });
    for (const other of table.tHead.rows[0].cells) other.removeAttribute("aria-sort");
    head.setAttribute("aria-sort", ascending ? "ascending" : "descending");
    for (const row of rows) body.appendChild(row);
  }

  function makeSortable() {
    for (const table of document.querySelectorAll("table.sortable")) {
      Array.from(table.tHead.rows[0].cells).forEach(function (head, column) {
        head.title = "sort by this column";
        head.addEventListener("click", function () { sortTable(table, column, head); });
      });
    }
  }

  const TYPES = {u8: Uint8Array, u16: Uint16Array, u32: Uint32Array};

  function decode(base64, Type) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return new Type(bytes.buffer);
  }

  // The view's note in place of its canvas and chooser.
  function say(holder, text) {
    const note = holder.querySelector(".view-note");
    note.textContent = text;
    note.hidden = false;
    holder.querySelector("canvas").hidden = true;
    holder.querySelector(".controls").hidden = true;
  }

  // The 3D view of the model's data (window.moraViewData, from view.js):
  // its faces in the colours of the chosen segmentation, lit from the viewer
  // on both sides as regionRender lights them; drag to turn, wheel to zoom.
  function startView() {
    const holder = document.getElementById("view3d");
    if (!holder) return;
    if (typeof THREE === "undefined") {
      say(holder, holder.getAttribute("data-missing"));
      return;
    }
    const data = window.moraViewData;
    if (!data) {
      say(holder, "regionRender drew no segmentation of this model, so there is no 3D view (see Problems below).");
      return;
    }
    const canvas = holder.querySelector("canvas");
    // Asked first, so that a browser without WebGL gets a note, not an error.
    const probe = document.createElement("canvas");
    if (!(probe.getContext("webgl2") || probe.getContext("webgl"))) {
      say(holder, "This browser cannot draw WebGL, so the 3D view is left out; the pictures above show the model.");
      return;
    }
    const vertices = decode(data.vertices, Float32Array);
    const faces = decode(data.faces, TYPES[data.faceType]);
    const nfaces = faces.length / 3;
    const positions = new Float32Array(nfaces * 9);
    for (let f = 0; f < nfaces; f++) {
      for (let k = 0; k < 3; k++) {
        const v = faces[3 * f + k];
        positions.set(vertices.subarray(3 * v, 3 * v + 3), 9 * f + 3 * k);
      }
    }
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute("position", new THREE.BufferAttribute(positions, 3));
    geometry.computeVertexNormals();  // corners of its own: one normal a face
    geometry.computeBoundingSphere();
    const colours = {};
    function colourOf(index) {
      if (!colours[index]) {
        const segmentation = data.segmentations[index];
        const place = decode(segmentation.colours, TYPES[segmentation.colourType]);
        const perCorner = new Uint8Array(nfaces * 9);
        for (let f = 0; f < nfaces; f++) {
          const rgb = segmentation.palette[place[f]];
          for (let k = 0; k < 9; k += 3) perCorner.set(rgb, 9 * f + k);
        }
        colours[index] = new THREE.BufferAttribute(perCorner, 3, true);
      }
      return colours[index];
    }
    geometry.setAttribute("color", colourOf(0));

    const renderer = new THREE.WebGLRenderer({canvas: canvas, antialias: true, preserveDrawingBuffer: true});
    renderer.setClearColor(0xffffff, 1);
    const scene = new THREE.Scene();
    const material = new THREE.MeshLambertMaterial({vertexColors: true, side: THREE.DoubleSide});
    const mesh = new THREE.Mesh(geometry, material);
    const sphere = geometry.boundingSphere;
    mesh.position.sub(sphere.center);
    const turned = new THREE.Group();
    turned.add(mesh);
    scene.add(turned);
    scene.add(new THREE.AmbientLight(0xffffff, 0.3));
    const camera = new THREE.PerspectiveCamera(30, canvas.width / canvas.height, sphere.radius / 100, sphere.radius * 100);
    const light = new THREE.DirectionalLight(0xffffff, 0.7);
    light.position.set(0, 0, 1);
    camera.add(light);
    scene.add(camera);
    let distance = sphere.radius / Math.sin(THREE.MathUtils.degToRad(15)) * 1.05;
    function draw() {
      camera.position.set(0, 0, distance);
      camera.lookAt(0, 0, 0);
      renderer.render(scene, camera);
    }
    // Seen from the corner +x +y +z, as regionRender's first view.
    turned.rotation.set(Math.atan(1 / Math.sqrt(2)), -Math.PI / 4, 0, "XYZ");
    draw();

    let last = null;
    canvas.addEventListener("pointerdown", function (event) {
      last = [event.clientX, event.clientY];
      canvas.setPointerCapture(event.pointerId);
    });
    canvas.addEventListener("pointerup", function () { last = null; });
    canvas.addEventListener("pointermove", function (event) {
      if (!last) return;
      const dx = event.clientX - last[0], dy = event.clientY - last[1];
      last = [event.clientX, event.clientY];
      const turn = new THREE.Quaternion().setFromEuler(new THREE.Euler(dy * 0.01, dx * 0.01, 0, "XYZ"));
      turned.quaternion.premultiply(turn);
      draw();
    });
    canvas.addEventListener("wheel", function (event) {
      event.preventDefault();
      distance *= Math.exp(event.deltaY * 0.001);
      distance = Math.min(Math.max(distance, sphere.radius * 1.01), sphere.radius * 50);
      draw();
    }, {passive: false});
    const chooser = holder.querySelector("select");
    chooser.addEventListener("change", function () {
      geometry.setAttribute("color", colourOf(parseInt(chooser.value, 10)));
      draw();
    });
    holder.setAttribute("data-drawn", "1");
  }

  document.addEventListener("DOMContentLoaded", function () {
    makeSortable();
    startView();
  });
})();
