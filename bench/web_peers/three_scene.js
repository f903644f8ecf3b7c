// The benchmark's three.js peer: TEZMO's three solids as three.js draws them, at TEZMO's sizes and
// tessellations, one point light, Phong materials, geometry in static buffers, each body moved
// every frame. Only its main-thread time is compared; its motion is not TEZMO's.
import * as THREE from 'three';
import { TeapotGeometry } from './TeapotGeometry.js';

const canvas = document.getElementById('canvas');
const renderer = new THREE.WebGLRenderer({ canvas, antialias: false });
renderer.setPixelRatio(1);
renderer.setSize(800, 600);

const scene = new THREE.Scene();
const camera = new THREE.PerspectiveCamera(45, 800 / 600, 1, 1000);
camera.position.set(0, 20, 1);
camera.lookAt(0, 0, 0);
scene.add(new THREE.AmbientLight(0xffffff, 0.2));
const light = new THREE.PointLight(0xffffff, 1, 0, 0);
light.position.set(5, 20, 20);
scene.add(light);

const phong = (diffuse, specular, shininess) =>
  new THREE.MeshPhongMaterial({ color: new THREE.Color(...diffuse), specular: new THREE.Color(...specular), shininess });
const teapot = new THREE.Mesh(new TeapotGeometry(1, 8), phong([0.4, 0.4, 0], [0.77, 0.77, 0.77], 76.8));
const sphere = new THREE.Mesh(new THREE.SphereGeometry(1, 36, 36), phong([0.78, 0.57, 0.11], [0.99, 0.94, 0.81], 27.9));
const torus = new THREE.Mesh(new THREE.TorusGeometry(1, 0.25, 36, 36), phong([0.43, 0.47, 0.54], [0.33, 0.33, 0.52], 9.8));
scene.add(teapot, sphere, torus);

let frame = 0;
renderer.setAnimationLoop(() => {
  ++frame;
  const angle = frame * Math.PI / 180;
  teapot.position.set(5 * Math.cos(angle), 3, 5 * Math.sin(angle));
  teapot.rotation.y = angle;
  sphere.position.set(7 * Math.cos(angle) ** 3, -3, 7 * Math.sin(angle) ** 3);
  torus.position.set(4 * Math.cos(angle), 0, -4 * Math.sin(angle));
  torus.rotation.set(Math.PI / 4, angle, 0);
  renderer.render(scene, camera);
});
