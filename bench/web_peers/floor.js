// The benchmark's floor: TEZMO's scene as a hand-written WebGL page draws it, the vertices, indices
// and shader TEZMO's page uploads, taken from it by the benchmark (capture.json), in static
// buffers, three indexed draws with the uniforms of TEZMO's second frame, each model-view turned
// a degree more every frame. Each geometry's bindings are in
// a vertex array object, and what no draw changes (the projection, the number of lights, the
// depth test, the clear colour) is set once: no page draws the same triangles with the same
// shader for less main-thread time.
fetch('capture.json').then(response => response.json()).then(capture => {
  const gl = document.getElementById('canvas').getContext('webgl', { alpha: false, antialias: false });
  gl.getExtension('OES_element_index_uint');
  const arrays = gl.getExtension('OES_vertex_array_object');
  const shader = (type, source) => {
    const s = gl.createShader(type);
    gl.shaderSource(s, source);
    gl.compileShader(s);
    return s;
  };
  const program = gl.createProgram();
  gl.attachShader(program, shader(gl.VERTEX_SHADER, capture.vertexShader));
  gl.attachShader(program, shader(gl.FRAGMENT_SHADER, capture.fragmentShader));
  gl.linkProgram(program);
  gl.useProgram(program);
  const position = gl.getAttribLocation(program, 'position'), normal = gl.getAttribLocation(program, 'normal');
  const uniform = {};
  for (const name of ['modelview', 'projection', 'normalMatrix', 'sceneColour', 'shininess', 'lightCount', 'lights'])
    uniform[name] = gl.getUniformLocation(program, name);
  const draws = capture.draws.map(draw => {
    const array = arrays.createVertexArrayOES();
    arrays.bindVertexArrayOES(array);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(draw.vertices), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(position);
    gl.enableVertexAttribArray(normal);
    gl.vertexAttribPointer(position, 4, gl.FLOAT, false, 28, 0);
    gl.vertexAttribPointer(normal, 3, gl.FLOAT, false, 28, 16);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER,
                  draw.type === gl.UNSIGNED_INT ? new Uint32Array(draw.indices) : new Uint16Array(draw.indices),
                  gl.STATIC_DRAW);
    arrays.bindVertexArrayOES(null);
    const u = draw.uniforms;
    return { array, count: draw.count, type: draw.type, modelview: new Float32Array(u.modelview),
             normalMatrix: new Float32Array(u.normalMatrix), sceneColour: new Float32Array(u.sceneColour),
             shininess: u.shininess, lightCount: u.lightCount, lights: new Float32Array(u.lights) };
  });
  const first = capture.draws[0].uniforms;
  gl.uniformMatrix4fv(uniform.projection, false, new Float32Array(first.projection));
  gl.uniform1i(uniform.lightCount, first.lightCount);
  gl.enable(gl.DEPTH_TEST);
  gl.clearColor(0, 0, 0, 0);
  const turned = new Float32Array(16);
  let frame = 0;
  const animate = () => {
    requestAnimationFrame(animate);
    ++frame;
    const c = Math.cos(frame * Math.PI / 180), s = Math.sin(frame * Math.PI / 180);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    for (const draw of draws) {
      const m = draw.modelview;  // m times a turn about y
      for (let row = 0; row < 4; ++row) {
        turned[row] = m[row] * c - m[8 + row] * s;
        turned[4 + row] = m[4 + row];
        turned[8 + row] = m[row] * s + m[8 + row] * c;
        turned[12 + row] = m[12 + row];
      }
      gl.uniformMatrix4fv(uniform.modelview, false, turned);
      gl.uniformMatrix3fv(uniform.normalMatrix, false, draw.normalMatrix);
      gl.uniform4fv(uniform.sceneColour, draw.sceneColour);
      gl.uniform1f(uniform.shininess, draw.shininess);
      if (draw.lightCount) gl.uniform4fv(uniform.lights, draw.lights);
      arrays.bindVertexArrayOES(draw.array);
      gl.drawElements(gl.TRIANGLES, draw.count, draw.type, 0);
    }
  };
  requestAnimationFrame(animate);
});
