// GLUT for TEZMO in a browser, its renderer: the WebGL side of the OpenGL layer (gl11.cpp and
// geometry_cache.cpp), the buffers it hands each geometry to once, and the vertex shader that
// transforms and lights each vertex with the uniforms laid out in gl11.h. It holds all of the
// renderer's state and calls nothing else of the page's.
var LibraryTezmoWebgl = {
  $TEZMO_WEBGL__deps: ['tezmoUniformLayout'],  // gl11.cpp's, read before the shader is made
  $TEZMO_WEBGL: {
    // The context, and whether the browser has taken it away; the shader's locations, the
    // extensions found, the geometries held, the layer's uniform layout and views of its
    // uniforms, and what was last sent.
    gl: null, lost: false,
    locations: null, position: 0, normal: 0, uintIndices: false, arrays: null, geometries: {},
    layout: null, views: null, sent: null,

    // The canvas's WebGL context; false where the browser gives none.
    start: function(canvas) {
      TEZMO_WEBGL.gl = canvas.getContext('webgl', { alpha: false, depth: true, stencil: false,
                                                    antialias: false, premultipliedAlpha: false });
      return !!TEZMO_WEBGL.gl;
    },
    lose: function() {
      TEZMO_WEBGL.lost = true;
    },
    // Transform and lighting for each vertex, by OpenGL 1.1's equation as gl11.cpp states it: the
    // lights' products with the material come in the draw's uniforms, laid out as gl11.h says,
    // positional or directional lights, a non-local viewer, single-sided, each channel clamped.
    vertexShader: function(layout) {
      var light = function(part) {  // a part of light i, each a vec4
        return 'lights[' + layout.floatsPerLight / 4 + ' * i + ' + layout[part] / 4 + ']';
      };
      return [
        'precision highp float;',
        'attribute vec4 position; attribute vec3 normal;',
        'uniform mat4 modelview, projection; uniform mat3 normalMatrix;',
        'uniform vec4 base; uniform float shininess; uniform int lightCount;',
        'uniform vec4 lights[' + layout.maxLights * layout.floatsPerLight / 4 + '];',
        'varying vec4 colour;',
        'void main() {',
        'vec4 eye = modelview * position;',
        'gl_Position = projection * eye;',
        'vec3 n = normalMatrix * normal;',  // not made unit length, as OpenGL leaves it
        'vec3 sum = base.rgb;',
        'for (int i = 0; i < ' + layout.maxLights + '; ++i) {',
        'if (i >= lightCount) break;',
        'vec4 p = ' + light('lightPosition') + ';',
        'vec3 l = p.w != 0.0 ? p.xyz / p.w - eye.xyz / eye.w : p.xyz;',
        'float lLength = length(l);',
        'if (lLength > 0.0) l /= lLength;',
        'sum += ' + light('lightAmbient') + '.rgb;',
        'float diffuse = dot(n, l);',
        'if (diffuse > 0.0) {',
        'sum += diffuse * ' + light('lightDiffuse') + '.rgb;',
        'vec3 h = l + vec3(0.0, 0.0, 1.0);',  // toward the light and toward a viewer at +Z
        'float hLength = length(h);',
        'if (hLength > 0.0) h /= hLength;',
        'float specular = dot(n, h);',
        'if (specular > 0.0) sum += pow(specular, shininess) * ' + light('lightSpecular') + '.rgb;',
        '}',
        '}',
        'colour = clamp(vec4(sum, base.a), 0.0, 1.0);',
        '}'].join('\n');
    },
    // gl11.h's offsets of the draw's uniforms, by name, as tezmoUniformLayout gives them.
    readLayout: function() {
      var layout = {};
      for (var at = _tezmoUniformLayout() >> 2; HEAP32[at]; at += 2) layout[UTF8ToString(HEAP32[at])] = HEAP32[at + 1];
      return layout;
    },
    fragmentShader: 'precision mediump float; varying vec4 colour; void main() { gl_FragColor = colour; }',

    // The shaders and buffers of a new context; what failed, when the driver rejects a shader
    // (its log goes to the console), or '' when all is ready.
    setUp: function() {
      var gl = TEZMO_WEBGL.gl, failed = '';
      var check = function(what, object, status, log) {
        if (failed || gl.isContextLost() || gl[status](object, gl[status === 'getShaderParameter' ?
                                                                   'COMPILE_STATUS' : 'LINK_STATUS'])) return;
        failed = what;
        console.error('TEZMO: WebGL rejected its ' + what + ': ' + gl[log](object));
      };
      var shader = function(type, source, what) {
        var s = gl.createShader(type);
        gl.shaderSource(s, source);
        gl.compileShader(s);
        check(what, s, 'getShaderParameter', 'getShaderInfoLog');
        return s;
      };
      var program = gl.createProgram();
      TEZMO_WEBGL.layout = TEZMO_WEBGL.layout || TEZMO_WEBGL.readLayout();
      gl.attachShader(program, shader(gl.VERTEX_SHADER, TEZMO_WEBGL.vertexShader(TEZMO_WEBGL.layout), 'vertex shader'));
      gl.attachShader(program, shader(gl.FRAGMENT_SHADER, TEZMO_WEBGL.fragmentShader, 'fragment shader'));
      gl.linkProgram(program);
      check('shader program', program, 'getProgramParameter', 'getProgramInfoLog');
      if (failed) {
        TEZMO_WEBGL.gl = null;  // nothing is drawn on a pipeline the driver would not build
        return failed;
      }
      gl.useProgram(program);
      TEZMO_WEBGL.locations = {};
      ['modelview', 'projection', 'normalMatrix', 'base', 'shininess', 'lightCount', 'lights'].forEach(
        function(name) { TEZMO_WEBGL.locations[name] = gl.getUniformLocation(program, name); });
      TEZMO_WEBGL.position = gl.getAttribLocation(program, 'position');
      TEZMO_WEBGL.normal = gl.getAttribLocation(program, 'normal');
      gl.enableVertexAttribArray(TEZMO_WEBGL.position);
      gl.enableVertexAttribArray(TEZMO_WEBGL.normal);
      TEZMO_WEBGL.uintIndices = !!gl.getExtension('OES_element_index_uint');
      TEZMO_WEBGL.arrays = gl.getExtension('OES_vertex_array_object');  // one call to bind a geometry
      TEZMO_WEBGL.geometries = {};  // a new context holds none of the old one's buffers
      TEZMO_WEBGL.views = null;
      TEZMO_WEBGL.sent = { projection: new Float32Array(16).fill(NaN), lightCount: -1, depthTest: -1, clear: [] };
      TEZMO_WEBGL.lost = false;
      return '';
    },
    same: function(a, b) {
      if (a.length !== b.length) return false;
      for (var i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
      return true;
    },
    // Binds a geometry's buffers to the shader's attributes.
    bindGeometry: function(geometry) {
      var gl = TEZMO_WEBGL.gl;
      gl.bindBuffer(gl.ARRAY_BUFFER, geometry.vertices);
      gl.vertexAttribPointer(TEZMO_WEBGL.position, 4, gl.FLOAT, false, 28, 0);
      gl.vertexAttribPointer(TEZMO_WEBGL.normal, 3, gl.FLOAT, false, 28, 16);
      if (geometry.indexed) gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, geometry.indices);
    },

  },

  tezmoWebglClear: function(red, green, blue, alpha, colour, depth) {
    var gl = TEZMO_WEBGL.gl;
    if (!gl || TEZMO_WEBGL.lost) return;
    var rgba = [red, green, blue, alpha];
    if (!TEZMO_WEBGL.same(TEZMO_WEBGL.sent.clear, rgba)) {
      gl.clearColor(red, green, blue, alpha);
      TEZMO_WEBGL.sent.clear = rgba;
    }
    gl.clear((colour ? gl.COLOR_BUFFER_BIT : 0) | (depth ? gl.DEPTH_BUFFER_BIT : 0));
  },
  tezmoWebglViewport: function(x, y, width, height) {
    if (TEZMO_WEBGL.gl && !TEZMO_WEBGL.lost) TEZMO_WEBGL.gl.viewport(x, y, width, height);
  },
  // A geometry the geometry cache hands over once: 7 floats a vertex (x, y, z, w, then the
  // normal), and the indices of its triangles. Without 32-bit indices in WebGL 1, a geometry of
  // more vertices than 16 bits count is kept vertex by vertex of its triangles instead.
  tezmoWebglGeometry: function(id, vertices, vertexCount, indices, indexCount, wideIndices) {
    var gl = TEZMO_WEBGL.gl;
    if (!gl || TEZMO_WEBGL.lost) return;
    var data = HEAPF32.subarray(vertices >> 2, (vertices >> 2) + vertexCount * 7);
    var list = wideIndices ? HEAPU32.subarray(indices >> 2, (indices >> 2) + indexCount)
                           : HEAPU16.subarray(indices >> 1, (indices >> 1) + indexCount);
    var geometry = TEZMO_WEBGL.geometries[id] || { vertices: gl.createBuffer(), indices: gl.createBuffer(), array: null };
    geometry.count = indexCount;
    geometry.type = wideIndices ? gl.UNSIGNED_INT : gl.UNSIGNED_SHORT;
    geometry.indexed = !wideIndices || TEZMO_WEBGL.uintIndices;
    if (!geometry.indexed) {
      var expanded = new Float32Array(indexCount * 7);
      for (var i = 0; i < indexCount; ++i) expanded.set(data.subarray(list[i] * 7, list[i] * 7 + 7), i * 7);
      data = expanded;
    }
    gl.bindBuffer(gl.ARRAY_BUFFER, geometry.vertices);
    gl.bufferData(gl.ARRAY_BUFFER, data, gl.STATIC_DRAW);
    if (TEZMO_WEBGL.arrays) {
      geometry.array = geometry.array || TEZMO_WEBGL.arrays.createVertexArrayOES();
      TEZMO_WEBGL.arrays.bindVertexArrayOES(geometry.array);
      gl.enableVertexAttribArray(TEZMO_WEBGL.position);
      gl.enableVertexAttribArray(TEZMO_WEBGL.normal);
      TEZMO_WEBGL.bindGeometry(geometry);
    }
    if (geometry.indexed) {
      gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, geometry.indices);
      gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, list, gl.STATIC_DRAW);
    }
    if (TEZMO_WEBGL.arrays) TEZMO_WEBGL.arrays.bindVertexArrayOES(null);
    TEZMO_WEBGL.geometries[id] = geometry;
  },
  tezmoWebglForget: function(id) {
    var geometry = TEZMO_WEBGL.geometries[id], gl = TEZMO_WEBGL.gl;
    if (!geometry) return;
    delete TEZMO_WEBGL.geometries[id];
    if (gl && !TEZMO_WEBGL.lost) {
      gl.deleteBuffer(geometry.vertices);
      gl.deleteBuffer(geometry.indices);
      if (geometry.array) TEZMO_WEBGL.arrays.deleteVertexArrayOES(geometry.array);
    }
  },
  // One geometry drawn with the uniforms of matrices, lights and material laid out in gl11.h.
  tezmoWebglDraw: function(id, uniforms, depthTest) {
    var gl = TEZMO_WEBGL.gl;
    if (!gl || TEZMO_WEBGL.lost) return 1;
    var geometry = TEZMO_WEBGL.geometries[id];
    if (!geometry) return 0;
    var u = TEZMO_WEBGL.locations, at = uniforms >> 2, views = TEZMO_WEBGL.views, layout = TEZMO_WEBGL.layout;
    if (!views || views.at !== at) {  // the layer keeps its uniforms in one place: views of it are made once
      var view = function(name, floats) { return HEAPF32.subarray(at + layout[name], at + layout[name] + floats); };
      views = TEZMO_WEBGL.views = { at: at, modelview: view('modelview', 16), projection: view('projection', 16),
                              normalMatrix: view('normalMatrix', 9), base: view('base', 4) };
    }
    var lights = HEAPF32[at + layout.lightCount], sent = TEZMO_WEBGL.sent;
    // What stays the same from draw to draw (the projection, the number of lights, the depth
    // test) is sent when it changes; each WebGL call costs the main thread more than comparing.
    if (sent.depthTest !== depthTest) {
      if (depthTest) gl.enable(gl.DEPTH_TEST); else gl.disable(gl.DEPTH_TEST);
      sent.depthTest = depthTest;
    }
    if (!TEZMO_WEBGL.same(sent.projection, views.projection)) {
      gl.uniformMatrix4fv(u.projection, false, views.projection);
      sent.projection.set(views.projection);
    }
    if (sent.lightCount !== lights) {
      gl.uniform1i(u.lightCount, lights);
      sent.lightCount = lights;
    }
    gl.uniformMatrix4fv(u.modelview, false, views.modelview);
    gl.uniformMatrix3fv(u.normalMatrix, false, views.normalMatrix);
    gl.uniform4fv(u.base, views.base);
    gl.uniform1f(u.shininess, HEAPF32[at + layout.shininess]);
    if (lights)
      gl.uniform4fv(u.lights, HEAPF32.subarray(at + layout.lights, at + layout.lights + layout.floatsPerLight * lights));
    if (geometry.array) TEZMO_WEBGL.arrays.bindVertexArrayOES(geometry.array);
    else TEZMO_WEBGL.bindGeometry(geometry);
    if (geometry.indexed) gl.drawElements(gl.TRIANGLES, geometry.count, geometry.type, 0);
    else gl.drawArrays(gl.TRIANGLES, 0, geometry.count);
    return 1;
  },
};
autoAddDeps(LibraryTezmoWebgl, '$TEZMO_WEBGL');
mergeInto(LibraryManager.library, LibraryTezmoWebgl);
