// The benchmark's least page: the vertices, corners and shader TEZMO's page hands WebGL, taken
// from it by the benchmark (capture.json), drawn from static buffers with the same uniforms as
// TEZMO's first frame, each model-view turned a degree more every frame. No page can draw the
// same triangles with the same shader for less main-thread time.
fetch('capture.json').then(response => response.json()).then(capture => {
  const gl = document.getElementById('canvas').getContext('webgl', { alpha: false, antialias: false });
  gl.getExtension('OES_element_index_uint');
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
  gl.enableVertexAttribArray(position);
  gl.enableVertexAttribArray(normal);
  const uniform = {};
  for (const name of ['modelview', 'projection', 'normalMatrix', 'base', 'shininess', 'lightCount', 'lights'])
    uniform[name] = gl.getUniformLocation(program, name);
  const draws = capture.draws.map(draw => {
    const vertices = gl.createBuffer(), corners = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, vertices);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(draw.vertices), gl.STATIC_DRAW);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, corners);
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER,
                  draw.type === gl.UNSIGNED_INT ? new Uint32Array(draw.corners) : new Uint16Array(draw.corners),
                  gl.STATIC_DRAW);
    const u = draw.uniforms;
    return { vertices, corners, count: draw.count, type: draw.type, modelview: new Float32Array(u.modelview),
             projection: new Float32Array(u.projection), normalMatrix: new Float32Array(u.normalMatrix),
             base: new Float32Array(u.base), shininess: u.shininess, lightCount: u.lightCount,
             lights: new Float32Array(u.lights) };
  });
  const turned = new Float32Array(16);
  let frame = 0;
  const animate = () => {
    requestAnimationFrame(animate);
    ++frame;
    const c = Math.cos(frame * Math.PI / 180), s = Math.sin(frame * Math.PI / 180);
    gl.clearColor(0, 0, 0, 0);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    gl.enable(gl.DEPTH_TEST);
    for (const draw of draws) {
      const m = draw.modelview;  // m times a turn about y
      for (let row = 0; row < 4; ++row) {
        turned[row] = m[row] * c - m[8 + row] * s;
        turned[4 + row] = m[4 + row];
        turned[8 + row] = m[row] * s + m[8 + row] * c;
        turned[12 + row] = m[12 + row];
      }
      gl.uniformMatrix4fv(uniform.modelview, false, turned);
      gl.uniformMatrix4fv(uniform.projection, false, draw.projection);
      gl.uniformMatrix3fv(uniform.normalMatrix, false, draw.normalMatrix);
      gl.uniform4fv(uniform.base, draw.base);
      gl.uniform1f(uniform.shininess, draw.shininess);
      gl.uniform1i(uniform.lightCount, draw.lightCount);
      if (draw.lightCount) gl.uniform4fv(uniform.lights, draw.lights);
      gl.bindBuffer(gl.ARRAY_BUFFER, draw.vertices);
      gl.vertexAttribPointer(position, 4, gl.FLOAT, false, 28, 0);
      gl.vertexAttribPointer(normal, 3, gl.FLOAT, false, 28, 16);
      gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, draw.corners);
      gl.drawElements(gl.TRIANGLES, draw.count, draw.type, 0);
    }
  };
  requestAnimationFrame(animate);
});
